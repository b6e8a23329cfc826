#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// One row of a plan card's menu picker: a choice with its string tag, or a section header.
struct ActPlanOption
{
    QString tag;
    QString label;
    bool isHeader = false;

    friend bool operator==(const ActPlanOption &, const ActPlanOption &) = default;
};

// The rows of the one picker menu a plan card has open. The tag of the row the output holds now
// is `selectedTag`; the empty tag is a picker's placeholder row.
class ActPlanOptionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A plan card fills its menu")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString selectedTag READ selectedTag NOTIFY selectedTagChanged)

public:
    enum Role { TagRole = Qt::UserRole + 1, LabelRole, IsHeaderRole, SelectedRole };
    Q_ENUM(Role)

    explicit ActPlanOptionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ActPlanOption> &options() const { return m_options; }
    QString selectedTag() const { return m_selectedTag; }
    void setOptions(QList<ActPlanOption> options, const QString &selectedTag);
    void clear() { setOptions({}, QString()); }

Q_SIGNALS:
    void countChanged();
    void selectedTagChanged();

private:
    QList<ActPlanOption> m_options;
    QString m_selectedTag;
};

} // namespace vesko
