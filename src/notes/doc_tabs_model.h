#pragma once

#include "notes/note_tab_state.h"
#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The tab row of a note: Transcript, Summary, one tab per further summary, the tab of a summary
// being added, and "+". It owns which tab menu is open ("summary" or a further summary's id);
// the first click on a summary tab activates it, a second one opens its menu.
class DocTabsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
    Q_PROPERTY(QString openMenu READ openMenu NOTIFY openMenuChanged)
    Q_PROPERTY(bool canRegenerate READ canRegenerate NOTIFY tabsChanged)
    Q_PROPERTY(QString menuTemplateName READ menuTemplateName NOTIFY openMenuChanged)
    Q_PROPERTY(bool menuIsFurtherSummary READ menuIsFurtherSummary NOTIFY openMenuChanged)

public:
    enum class Kind { Transcript, Summary, Further, Pending };
    Q_ENUM(Kind)
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        KindRole,
        IsActiveRole,
        HasMenuRole,
        MenuOpenRole,
        MenuKeyRole,
        ShowsSpinnerRole,
        MaxTitleWidthRole,
        TooltipRole,
    };
    Q_ENUM(Role)

    struct Tab
    {
        QString key;
        QString title;
        Kind kind = Kind::Summary;
        bool isActive = false;
        QString menuKey; // empty: no menu
        bool showsSpinner = false;
        double maxTitleWidth = 0; // 0: no cap
        QString tooltip;

        friend bool operator==(const Tab &, const Tab &) = default;
    };
    // The tabs of a note for the resolved tab state, in order ("+" is not a tab).
    static QList<Tab> tabsOf(const Note &note, const NoteTabState &state);

    explicit DocTabsModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QString noteId() const { return m_noteId; }
    void setNoteId(const QString &id);
    QString openMenu() const { return m_openMenu; }
    bool canRegenerate() const { return m_canRegenerate; }
    QString menuTemplateName() const;
    bool menuIsFurtherSummary() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void clickTab(const QString &key);
    // The menu of `menuKey` was dismissed (outside click or Escape).
    Q_INVOKABLE void dismissMenu(const QString &menuKey);
    // "+": opens the gallery to add a summary to this note.
    Q_INVOKABLE void addSummary();
    // The open menu's "Regenerate" item.
    Q_INVOKABLE void regenerateOpenMenu();
    // The open menu's "Remove tab" item.
    Q_INVOKABLE void removeOpenMenuTab();

Q_SIGNALS:
    void storeChanged();
    void noteIdChanged();
    void openMenuChanged();
    void tabsChanged();

private:
    void refresh();
    void setOpenMenu(const QString &menuKey);

    QPointer<WorkspaceStore> m_store;
    QString m_noteId;
    QString m_openMenu;
    bool m_canRegenerate = false;
    QList<Tab> m_tabs;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesko
