#pragma once

#include "connections/integrations_model.h"
#include "connections/tool_pickers.h"
#include "platform/kept_task.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// The default-target picker of one connected tool. While it is on screen it loads the tool's
// targets through the connections model (from its five-minute cache when it can); it loads
// again when the tool's id changes, and its load ends when it goes. A new value of the same
// connection (another default, another access) keeps the list. Its rows are the menu's entries:
// first the fixed choice that stands for no default (id ""), then the targets with the current
// default merged in. It only reports a choice (`targetChosen`); the page sends it.
class ToolTargetPickerModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(IntegrationsModel *integrations READ integrations WRITE setIntegrations NOTIFY
                   integrationsChanged)
    Q_PROPERTY(QString toolId READ toolId WRITE setToolId NOTIFY toolIdChanged)
    // The raw provider ("linear" … "slack"); the page makes a picker only for a known one.
    Q_PROPERTY(
        QString provider READ providerRawValue WRITE setProviderRawValue NOTIFY providerChanged)
    Q_PROPERTY(bool hasDefaultTarget READ hasDefaultTarget WRITE setHasDefaultTarget NOTIFY
                   defaultTargetChanged)
    Q_PROPERTY(QString defaultTargetId READ defaultTargetId WRITE setDefaultTargetId NOTIFY
                   defaultTargetChanged)
    Q_PROPERTY(QString defaultTargetName READ defaultTargetName WRITE setDefaultTargetName NOTIFY
                   defaultTargetChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString label READ label NOTIFY providerChanged)
    // The entry of the current default (0, the fixed choice, when there is none).
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

public:
    enum Role { TargetIdRole = Qt::UserRole + 1, TextRole };
    Q_ENUM(Role)

    explicit ToolTargetPickerModel(QObject *parent = nullptr);
    ~ToolTargetPickerModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override { }
    void componentComplete() override;

    IntegrationsModel *integrations() const { return m_integrations; }
    void setIntegrations(IntegrationsModel *integrations);
    QString toolId() const { return m_toolId; }
    void setToolId(const QString &id);
    QString providerRawValue() const;
    void setProviderRawValue(const QString &raw);
    bool hasDefaultTarget() const { return m_defaultTarget.has_value(); }
    void setHasDefaultTarget(bool has);
    QString defaultTargetId() const { return m_defaultTargetId; }
    void setDefaultTargetId(const QString &id);
    QString defaultTargetName() const { return m_defaultTargetName; }
    void setDefaultTargetName(const QString &name);

    bool loading() const { return !m_targets && !m_failed; }
    bool failed() const { return m_failed; }
    QString label() const;
    int currentIndex() const;
    // The merged targets, without the fixed first entry.
    QList<ToolTargetOption> options() const { return targetOptions(m_targets, m_defaultTarget); }

    // The user picked the entry at `index`: reports it unless it is the selected one. The menu
    // then shows the tool's default again until the page has a new tool value.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void integrationsChanged();
    void toolIdChanged();
    void providerChanged();
    void defaultTargetChanged();
    void stateChanged();
    void currentIndexChanged();
    // `hasTarget` false: the fixed first choice, no default target.
    void targetChosen(bool hasTarget, const QString &targetId, const QString &targetName);

private:
    void reload();
    void setTargets(std::optional<QList<ToolTargetOption>> targets, bool failed);
    void updateDefaultTarget();
    void resetEntries();

    QPointer<IntegrationsModel> m_integrations;
    QString m_toolId;
    ToolProvider m_provider = ToolProvider::linear;
    bool m_hasDefaultTarget = false;
    QString m_defaultTargetId;
    QString m_defaultTargetName;
    std::optional<ToolTarget> m_defaultTarget;
    std::optional<QList<ToolTargetOption>> m_targets;
    bool m_failed = false;
    bool m_complete = false;
    QList<ToolTargetOption> m_entries; // the fixed first entry, then options()
    KeptTask m_loadTask;
};

} // namespace vesko
