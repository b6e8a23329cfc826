#pragma once

#include "action_items/enriched_action_item.h"
#include "model/note_record.h"
#include "store/workspace_store.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace vesko {

class Clock;
class Timer;

// The model of one shown Action Items hub: every action item of the account's notes, the search
// and the assignee filter that narrow them, and the changes made from the hub (done toggles that
// settle for 0.34 s, assignments), each written through the workspace store, recorded for undo
// and redo and announced by a toast with an Undo or Redo button.
//
// It holds no store: the screen feeds it the store's notes, and every operation that writes takes
// the store. Items are replaced wholesale by refresh(); a change shows in them only once the
// store's notes come back.
class ActionItemsHubModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // "all", "me", "unassigned" or "person" (whose name is assigneeFilterName).
    Q_PROPERTY(QString assigneeFilterKind READ assigneeFilterKind NOTIFY assigneeFilterChanged)
    Q_PROPERTY(QString assigneeFilterName READ assigneeFilterName NOTIFY assigneeFilterChanged)
    // "Everyone", "You", "Unassigned" or the person's name.
    Q_PROPERTY(QString assigneeFilterTitle READ assigneeFilterTitle NOTIFY assigneeFilterChanged)
    Q_PROPERTY(bool isAssigneeMenuOpen READ isAssigneeMenuOpen WRITE setAssigneeMenuOpen NOTIFY
                   isAssigneeMenuOpenChanged)
    // The key of the one item whose assignee picker is open; empty when none is.
    Q_PROPERTY(QString openAssigneeMenu READ openAssigneeMenuText WRITE setOpenAssigneeMenuText
                   NOTIFY openAssigneeMenuChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY itemsChanged)
    Q_PROPERTY(int meetingCount READ meetingCount NOTIFY itemsChanged)
    // The header's line under the title.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY itemsChanged)
    Q_PROPERTY(QStringList otherAssignees READ otherAssignees NOTIFY itemsChanged)
    Q_PROPERTY(bool hasToast READ hasToast NOTIFY toastChanged)
    Q_PROPERTY(QString toastId READ toastId NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)
    // "undo", "redo", or empty for a toast without a button.
    Q_PROPERTY(QString toastAction READ toastAction NOTIFY toastChanged)

public:
    // A change of one item: each part that is present is applied. For the owner label, an absent
    // outer value keeps it, a present empty one clears it.
    struct Patch
    {
        std::optional<bool> done;
        std::optional<ActionItem::Status> status;
        std::optional<std::optional<QString>> ownerLabel;

        friend bool operator==(const Patch &, const Patch &) = default;
    };

    struct HistoryEntry
    {
        QString noteId;
        QString itemId;
        Patch before; // what undo applies
        Patch after; // what the change and redo apply
        QString label; // "Marked done", "Reopened", "Assigned to …" or "Unassigned"

        friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
    };

    struct UndoToast
    {
        enum class Action { undo, redo };

        QUuid id;
        QString message;
        std::optional<Action> action;

        friend bool operator==(const UndoToast &, const UndoToast &) = default;
    };

    // What a key press asks of the hub.
    enum class KeyAction { none, focusSearch, undo, redo };

    static constexpr int kHistoryLimit = 50;
    static constexpr std::chrono::milliseconds kToggleSettle { 340 };
    static constexpr std::chrono::milliseconds kToastLifetime { 5000 };

    explicit ActionItemsHubModel(QObject *parent = nullptr);
    // Writes a toggle that is still settling: the row already showed it.
    ~ActionItemsHubModel() override;

    // The clock of the settle and toast waits; the system clock unless a test sets another.
    void setClock(Clock *clock);

    // ---- Items, search and filter (pure) ----
    static QList<EnrichedActionItem> enrichedItems(const QList<Note> &notes);
    // Where a note's recording is fetched: its audio address, else its audio path on the service.
    static QString audioPath(const Note &note);
    static QString preparedQuery(const QString &query);
    static bool matches(const EnrichedActionItem &item, const ActionItemAssigneeFilter &assignee,
                        const QString &preparedQuery);
    static QList<EnrichedActionItem> filterItems(const QList<EnrichedActionItem> &items,
                                                 const QString &query,
                                                 const ActionItemAssigneeFilter &assignee);
    static QStringList otherAssignees(const QList<EnrichedActionItem> &items);
    static int meetingCount(const QList<EnrichedActionItem> &items);
    static int openCount(const QList<EnrichedActionItem> &items);
    // "Follow-ups from your meetings, in one place." or "3 open · 1 meeting".
    static QString subtitle(const QList<EnrichedActionItem> &items);
    // The hub's shortcuts: "/" focuses the search unless a text field is being edited; Ctrl+Z
    // undoes, Ctrl+Shift+Z and Ctrl+Y redo, never while a text field is being edited (it keeps its
    // own undo) or with Alt held. Nothing at all while an overlay covers the hub: its changes
    // would happen out of sight.
    static KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, bool editingText,
                               bool overlayOpen);

    // ---- State ----
    void refresh(const QList<Note> &notes);
    Q_INVOKABLE void refreshFrom(vesko::WorkspaceStore *store);
    const QList<EnrichedActionItem> &items() const { return m_items; }
    // Positions in items() of the items that pass the search and the filter, in order.
    QList<qsizetype> visibleIndices() const;
    QList<EnrichedActionItem> visibleItems() const;
    const EnrichedActionItem *itemByKey(const QString &key) const;

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    const ActionItemAssigneeFilter &assigneeFilter() const { return m_assigneeFilter; }
    void setAssigneeFilter(const ActionItemAssigneeFilter &filter);
    bool isAssigneeMenuOpen() const { return m_isAssigneeMenuOpen; }
    void setAssigneeMenuOpen(bool open);
    const std::optional<QString> &openAssigneeMenu() const { return m_openAssigneeMenu; }
    void setOpenAssigneeMenu(std::optional<QString> key);
    const QHash<QString, bool> &pendingToggles() const { return m_pendingToggles; }
    const std::optional<UndoToast> &toast() const { return m_toast; }
    const QList<HistoryEntry> &undoStack() const { return m_undoStack; }
    const QList<HistoryEntry> &redoStack() const { return m_redoStack; }

    int itemCount() const { return int(m_items.size()); }
    int openCount() const { return openCount(m_items); }
    int meetingCount() const { return meetingCount(m_items); }
    QString subtitle() const { return subtitle(m_items); }
    QStringList otherAssignees() const { return otherAssignees(m_items); }

    // ---- Changes ----
    // The done state to show: the settling toggle's, else the stored one.
    bool isDone(const EnrichedActionItem &item) const;
    bool isPending(const EnrichedActionItem &item) const;
    void toggle(const EnrichedActionItem &item, WorkspaceStore *store);
    void assign(const EnrichedActionItem &item, const std::optional<QString> &name,
                WorkspaceStore *store);
    void record(const HistoryEntry &entry, WorkspaceStore *store);
    void undo(WorkspaceStore *store);
    void redo(WorkspaceStore *store);
    void showToast(const QString &message, std::optional<UndoToast::Action> action);
    // The hub goes away: toggles still settling are written now (the rows already showed them),
    // and the toast's timer stops.
    Q_INVOKABLE void commitPendingChanges();

    // ---- For views, by item key ----
    Q_INVOKABLE void toggleItem(const QString &key, vesko::WorkspaceStore *store);
    // An empty name unassigns.
    Q_INVOKABLE void assignItem(const QString &key, const QString &name,
                                vesko::WorkspaceStore *store);
    // The picker's "Unassign": closes the menu; records a change only for an assigned item.
    Q_INVOKABLE void unassignItem(const QString &key, vesko::WorkspaceStore *store);
    Q_INVOKABLE void undoChange(vesko::WorkspaceStore *store) { undo(store); }
    Q_INVOKABLE void redoChange(vesko::WorkspaceStore *store) { redo(store); }
    // The toast's button.
    Q_INVOKABLE void performToastAction(vesko::WorkspaceStore *store);
    // A toast without a button, as the screen reports a recording that failed to load.
    Q_INVOKABLE void showMessage(const QString &message) { showToast(message, std::nullopt); }
    // The done state a settling toggle shows, or undefined.
    Q_INVOKABLE QVariant pendingValue(const QString &key) const;
    // The row's assignee chip: closes the filter menu, then opens this item's menu or closes it.
    Q_INVOKABLE void toggleItemMenu(const QString &key);
    // A floating menu closed from outside: forgets it only while it is still this item's.
    Q_INVOKABLE void closeItemMenu(const QString &key);
    // The filter button: closes any item's menu, then opens or closes the filter menu.
    Q_INVOKABLE void toggleFilterMenu();
    // A row of the filter menu: sets the filter and closes the menu.
    Q_INVOKABLE void selectFilter(const QString &kind, const QString &name = {});
    // "Clear filters": no search, everyone's items.
    Q_INVOKABLE void clearFilters();
    // A key press of the application while the hub is shown: "focusSearch" (the screen focuses
    // its search box), "handled" (undone or redone) or empty (not the hub's).
    Q_INVOKABLE QString handleKey(int key, int modifiers, bool editingText, bool overlayOpen,
                                  vesko::WorkspaceStore *store);

Q_SIGNALS:
    void searchQueryChanged();
    void assigneeFilterChanged();
    void isAssigneeMenuOpenChanged();
    void openAssigneeMenuChanged();
    void itemsChanged();
    // A toggle started or settled: the item's shown state changed.
    void pendingToggleChanged(const QString &key);
    void toastChanged();

private:
    // What the hub reads of a note, kept to tell whether the note changed since its items were
    // built.
    struct NoteInputs
    {
        QString id;
        QString title;
        QString createdAt;
        double durationSeconds = 0;
        std::optional<QString> audioUrl;
        QList<ActionItem> actionItems;
        QList<Speaker> speakers;
        QList<TranscriptSegment> transcript;

        static NoteInputs of(const Note &note);
        bool sameAs(const Note &note) const;
    };
    struct NoteEntry
    {
        NoteInputs inputs;
        QList<EnrichedActionItem> items;
        QStringList searchTexts;
    };

    struct SettlingToggle
    {
        EnrichedActionItem item;
        bool oldDone = false;
        bool newDone = false;
        QPointer<WorkspaceStore> store;
        std::unique_ptr<Timer> timer;
    };

    QString assigneeFilterKind() const
    {
        return ActionItemAssigneeFilter::rawValue(m_assigneeFilter.kind);
    }
    QString assigneeFilterName() const { return m_assigneeFilter.name; }
    QString assigneeFilterTitle() const { return m_assigneeFilter.title(); }
    QString openAssigneeMenuText() const { return m_openAssigneeMenu.value_or(QString()); }
    void setOpenAssigneeMenuText(const QString &key);
    bool hasToast() const { return m_toast.has_value(); }
    QString toastId() const;
    QString toastMessage() const { return m_toast ? m_toast->message : QString(); }
    QString toastAction() const;

    void settle(const QString &key);
    static HistoryEntry toggleEntry(const EnrichedActionItem &item, bool oldDone, bool newDone);
    static void appendEnriched(const Note &note, QList<EnrichedActionItem> &items);
    static void apply(WorkspaceStore *store, const QString &noteId, const QString &itemId,
                      const Patch &patch);
    void commitSettlingToggles();

    Clock *m_clock;
    QString m_searchQuery;
    ActionItemAssigneeFilter m_assigneeFilter;
    bool m_isAssigneeMenuOpen = false;
    std::optional<QString> m_openAssigneeMenu;
    QList<EnrichedActionItem> m_items;
    // Per item, in the order of m_items: the lower-cased text the search looks in.
    QStringList m_searchTexts;
    QHash<QString, qsizetype> m_indexByKey;
    QHash<QString, NoteEntry> m_noteEntries;
    QStringList m_noteOrder;
    QHash<QString, bool> m_pendingToggles;
    std::optional<UndoToast> m_toast;
    QList<HistoryEntry> m_undoStack;
    QList<HistoryEntry> m_redoStack;
    std::map<QString, SettlingToggle> m_toggleTasks;
    std::unique_ptr<Timer> m_toastTimer;
};

} // namespace vesko
