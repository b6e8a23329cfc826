#include "action_items/action_items_hub_model.h"

#include "action_items/transcript_moments.h"
#include "model/note_content.h"
#include "model/user_characters.h"
#include "platform/clock.h"
#include "store/workspace_store.h"

#include <QCollator>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace vesko {

namespace {

// What cleanActionItemText would leave unchanged: nothing to trim, and no list marker, checkbox
// or backslash that its rules could take off the front. The store cleans every item it merges,
// so this skips the expressions for nearly every item of a refresh.
bool looksClean(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.isSpace() || first.isDigit() || first == u'-' || first == u'*' || first == u'+'
        || first == u'\\' || first == u'[')
        return false;
    return !text.back().isSpace();
}

QString cleanedText(const QString &text)
{
    return looksClean(text) ? text : NoteContent::cleanActionItemText(text);
}

QString assigneeText(const EnrichedActionItem &item)
{
    return item.assignee().value_or(QString());
}

bool passesAssignee(const EnrichedActionItem &item, const ActionItemAssigneeFilter &filter)
{
    switch (filter.kind) {
    case ActionItemAssigneeFilter::Kind::all:
        return true;
    case ActionItemAssigneeFilter::Kind::me: {
        const QString lower = assigneeText(item).toLower();
        return lower == QLatin1String("you") || lower == QLatin1String("me");
    }
    case ActionItemAssigneeFilter::Kind::unassigned:
        return assigneeText(item).isEmpty();
    case ActionItemAssigneeFilter::Kind::person:
        return assigneeText(item).toLower() == filter.name.toLower();
    }
    return true;
}

QString searchTextOf(const EnrichedActionItem &item)
{
    return (item.text + u' ' + item.noteTitle + u' ' + assigneeText(item)).toLower();
}

} // namespace

// ---- Items, search and filter ----------------------------------------------------------------

QString ActionItemsHubModel::audioPath(const Note &note)
{
    if (note.audioUrl && !note.audioUrl->isEmpty())
        return *note.audioUrl;
    // One path segment, whatever the id holds; the request carries the account's token.
    return QStringLiteral("/api/notes/") + QString::fromLatin1(QUrl::toPercentEncoding(note.id))
        + QStringLiteral("/audio");
}

QList<EnrichedActionItem> ActionItemsHubModel::enrichedItems(const QList<Note> &notes)
{
    QList<EnrichedActionItem> items;
    for (const Note &note : notes)
        appendEnriched(note, items);
    return items;
}

void ActionItemsHubModel::appendEnriched(const Note &note, QList<EnrichedActionItem> &items)
{
    {
        if (note.actionItems.isEmpty())
            return;
        const QString title
            = note.title.isEmpty() ? QStringLiteral("Untitled recording") : note.title;
        const QString path = audioPath(note);
        QStringList speakers;
        speakers.reserve(note.speakers.size());
        for (const Speaker &speaker : note.speakers)
            speakers.append(speaker.label);
        TranscriptMoments moments(note);
        for (const ActionItem &actionItem : note.actionItems) {
            QString text = cleanedText(actionItem.text);
            if (text.isEmpty())
                continue;
            EnrichedActionItem enriched;
            enriched.item = actionItem;
            enriched.noteId = note.id;
            enriched.noteTitle = title;
            enriched.noteDate = note.createdAt;
            enriched.noteAudioPath = path;
            enriched.noteDuration = note.durationSeconds;
            enriched.noteSpeakers = speakers;
            enriched.computedStatus = actionItem.status.value_or(
                actionItem.done ? ActionItem::Status::done : ActionItem::Status::todo);
            auto [snippet, timestamp] = moments.snippetAndMoment(text, actionItem);
            enriched.snippet = std::move(snippet);
            enriched.timestamp = timestamp;
            enriched.text = std::move(text);
            items.append(std::move(enriched));
        }
    }
}

bool ActionItemsHubModel::NoteInputs::sameAs(const Note &note) const
{
    // Lists the store did not touch share their data, which the comparisons check first.
    return id == note.id && title == note.title && createdAt == note.createdAt
        && durationSeconds == note.durationSeconds && audioUrl == note.audioUrl
        && actionItems == note.actionItems && speakers == note.speakers
        && transcript == note.transcript;
}

ActionItemsHubModel::NoteInputs ActionItemsHubModel::NoteInputs::of(const Note &note)
{
    return { note.id,       note.title,       note.createdAt, note.durationSeconds,
             note.audioUrl, note.actionItems, note.speakers,  note.transcript };
}

QString ActionItemsHubModel::preparedQuery(const QString &query)
{
    return query.trimmed().toLower();
}

bool ActionItemsHubModel::matches(const EnrichedActionItem &item,
                                  const ActionItemAssigneeFilter &assignee,
                                  const QString &preparedQuery)
{
    if (!passesAssignee(item, assignee))
        return false;
    return preparedQuery.isEmpty() || searchTextOf(item).contains(preparedQuery);
}

QList<EnrichedActionItem> ActionItemsHubModel::filterItems(const QList<EnrichedActionItem> &items,
                                                           const QString &query,
                                                           const ActionItemAssigneeFilter &assignee)
{
    const QString prepared = preparedQuery(query);
    QList<EnrichedActionItem> kept;
    for (const EnrichedActionItem &item : items) {
        if (matches(item, assignee, prepared))
            kept.append(item);
    }
    return kept;
}

QStringList ActionItemsHubModel::otherAssignees(const QList<EnrichedActionItem> &items)
{
    QStringList names;
    QSet<QString> seen;
    for (const EnrichedActionItem &item : items) {
        const std::optional<QString> owner = item.assignee();
        if (!owner || namesTheUser(*owner) || seen.contains(*owner))
            continue;
        seen.insert(*owner);
        names.append(*owner);
    }
    const QCollator collator;
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    return names;
}

int ActionItemsHubModel::meetingCount(const QList<EnrichedActionItem> &items)
{
    QSet<QString> notes;
    for (const EnrichedActionItem &item : items)
        notes.insert(item.noteId);
    return int(notes.size());
}

int ActionItemsHubModel::openCount(const QList<EnrichedActionItem> &items)
{
    return int(std::count_if(items.cbegin(), items.cend(),
                             [](const EnrichedActionItem &item) { return !item.isStoredDone(); }));
}

QString ActionItemsHubModel::subtitle(const QList<EnrichedActionItem> &items)
{
    if (items.isEmpty())
        return QStringLiteral("Follow-ups from your meetings, in one place.");
    const int meetings = meetingCount(items);
    return QString::number(openCount(items)) + QStringLiteral(" open · ")
        + QString::number(meetings)
        + (meetings == 1 ? QStringLiteral(" meeting") : QStringLiteral(" meetings"));
}

ActionItemsHubModel::KeyAction ActionItemsHubModel::keyAction(int key,
                                                              Qt::KeyboardModifiers modifiers,
                                                              bool editingText, bool overlayOpen)
{
    if (overlayOpen)
        return KeyAction::none;
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool meta = modifiers.testFlag(Qt::MetaModifier);
    if (key == Qt::Key_Slash && !control && !alt && !meta && !editingText)
        return KeyAction::focusSearch;
    if (!control || alt || editingText)
        return KeyAction::none;
    if (key == Qt::Key_Z)
        return modifiers.testFlag(Qt::ShiftModifier) ? KeyAction::redo : KeyAction::undo;
    if (key == Qt::Key_Y)
        return KeyAction::redo;
    return KeyAction::none;
}

// ---- State ------------------------------------------------------------------------------------

ActionItemsHubModel::ActionItemsHubModel(QObject *parent)
    : QObject(parent)
    , m_clock(Clock::system())
{
}

ActionItemsHubModel::~ActionItemsHubModel()
{
    commitSettlingToggles();
}

void ActionItemsHubModel::setClock(Clock *clock)
{
    m_clock = clock ? clock : Clock::system();
}

void ActionItemsHubModel::refresh(const QList<Note> &notes)
{
    // Each note is enriched once and kept while what the hub reads of it stays the same: after a
    // change written through the store only that note is read again, and its transcript scanned.
    QHash<QString, NoteEntry> entries;
    entries.reserve(notes.size());
    QStringList order;
    order.reserve(notes.size());
    bool reused = true;
    for (const Note &note : notes) {
        if (entries.contains(note.id)) {
            reused = false; // the same id twice: no shortcut, every item is listed
            continue;
        }
        auto cached = m_noteEntries.find(note.id);
        if (cached != m_noteEntries.end() && cached->inputs.sameAs(note)) {
            entries.emplace(note.id, std::move(*cached));
        } else {
            reused = false;
            NoteEntry entry { NoteInputs::of(note), {}, {} };
            appendEnriched(note, entry.items);
            for (const EnrichedActionItem &item : std::as_const(entry.items))
                entry.searchTexts.append(searchTextOf(item));
            entries.emplace(note.id, std::move(entry));
        }
        order.append(note.id);
    }
    const bool sameOrder = order == m_noteOrder;
    m_noteEntries = std::move(entries);
    m_noteOrder = std::move(order);
    if (reused && sameOrder)
        return;

    QList<EnrichedActionItem> items;
    items.reserve(m_items.size() + 16);
    QStringList searchTexts;
    searchTexts.reserve(m_items.size() + 16);
    QSet<QString> taken;
    for (const Note &note : notes) {
        if (taken.contains(note.id)) {
            appendEnriched(note, items);
            while (searchTexts.size() < items.size())
                searchTexts.append(searchTextOf(items.at(searchTexts.size())));
            continue;
        }
        taken.insert(note.id);
        const NoteEntry &entry = m_noteEntries.value(note.id);
        items.append(entry.items);
        searchTexts.append(entry.searchTexts);
    }
    if (items == m_items)
        return;
    m_items = std::move(items);
    m_searchTexts = std::move(searchTexts);
    m_indexByKey.clear();
    m_indexByKey.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_indexByKey.insert(m_items.at(i).id(), i);
    Q_EMIT itemsChanged();
}

void ActionItemsHubModel::refreshFrom(WorkspaceStore *store)
{
    if (store)
        refresh(store->notes());
}

QList<qsizetype> ActionItemsHubModel::visibleIndices() const
{
    const QString prepared = preparedQuery(m_searchQuery);
    QList<qsizetype> kept;
    kept.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!passesAssignee(m_items.at(i), m_assigneeFilter))
            continue;
        if (!prepared.isEmpty() && !m_searchTexts.at(i).contains(prepared))
            continue;
        kept.append(i);
    }
    return kept;
}

QList<EnrichedActionItem> ActionItemsHubModel::visibleItems() const
{
    QList<EnrichedActionItem> visible;
    for (const qsizetype index : visibleIndices())
        visible.append(m_items.at(index));
    return visible;
}

const EnrichedActionItem *ActionItemsHubModel::itemByKey(const QString &key) const
{
    const auto found = m_indexByKey.constFind(key);
    return found == m_indexByKey.cend() ? nullptr : &m_items.at(*found);
}

void ActionItemsHubModel::setSearchQuery(const QString &query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
}

void ActionItemsHubModel::setAssigneeFilter(const ActionItemAssigneeFilter &filter)
{
    if (m_assigneeFilter == filter)
        return;
    m_assigneeFilter = filter;
    Q_EMIT assigneeFilterChanged();
}

void ActionItemsHubModel::setAssigneeMenuOpen(bool open)
{
    if (m_isAssigneeMenuOpen == open)
        return;
    m_isAssigneeMenuOpen = open;
    Q_EMIT isAssigneeMenuOpenChanged();
}

void ActionItemsHubModel::setOpenAssigneeMenu(std::optional<QString> key)
{
    if (m_openAssigneeMenu == key)
        return;
    m_openAssigneeMenu = std::move(key);
    Q_EMIT openAssigneeMenuChanged();
}

void ActionItemsHubModel::setOpenAssigneeMenuText(const QString &key)
{
    setOpenAssigneeMenu(key.isEmpty() ? std::nullopt : std::optional(key));
}

QString ActionItemsHubModel::toastId() const
{
    return m_toast ? m_toast->id.toString(QUuid::WithoutBraces) : QString();
}

QString ActionItemsHubModel::toastAction() const
{
    if (!m_toast || !m_toast->action)
        return {};
    return *m_toast->action == UndoToast::Action::undo ? QStringLiteral("undo")
                                                       : QStringLiteral("redo");
}

// ---- Changes ----------------------------------------------------------------------------------

bool ActionItemsHubModel::isDone(const EnrichedActionItem &item) const
{
    const auto pending = m_pendingToggles.constFind(item.id());
    if (pending != m_pendingToggles.cend())
        return *pending;
    return item.isStoredDone();
}

bool ActionItemsHubModel::isPending(const EnrichedActionItem &item) const
{
    return m_pendingToggles.contains(item.id());
}

void ActionItemsHubModel::toggle(const EnrichedActionItem &item, WorkspaceStore *store)
{
    const QString key = item.id();
    if (m_pendingToggles.contains(key))
        return;
    const bool oldDone = item.isStoredDone();
    const bool newDone = !oldDone;
    m_pendingToggles.insert(key, newDone);
    Q_EMIT pendingToggleChanged(key);

    SettlingToggle &settling = m_toggleTasks[key];
    settling.item = item;
    settling.oldDone = oldDone;
    settling.newDone = newDone;
    settling.store = store;
    settling.timer = m_clock->createTimer();
    settling.timer->setSingleShot(true);
    connect(settling.timer.get(), &Timer::timeout, this, [this, key] { settle(key); });
    settling.timer->start(kToggleSettle);
}

ActionItemsHubModel::HistoryEntry ActionItemsHubModel::toggleEntry(const EnrichedActionItem &item,
                                                                   bool oldDone, bool newDone)
{
    HistoryEntry entry;
    entry.noteId = item.noteId;
    entry.itemId = item.item.id;
    entry.before.done = oldDone;
    entry.before.status = item.computedStatus;
    entry.after.done = newDone;
    entry.after.status = newDone ? ActionItem::Status::done : ActionItem::Status::todo;
    entry.label = newDone ? QStringLiteral("Marked done") : QStringLiteral("Reopened");
    return entry;
}

void ActionItemsHubModel::settle(const QString &key)
{
    const auto found = m_toggleTasks.find(key);
    if (found == m_toggleTasks.end())
        return;
    const HistoryEntry entry
        = toggleEntry(found->second.item, found->second.oldDone, found->second.newDone);
    const QPointer<WorkspaceStore> store = found->second.store;
    // The timer is the one calling: it goes once this turn of the event loop is over.
    found->second.timer.release()->deleteLater();
    m_toggleTasks.erase(found);
    record(entry, store);
    m_pendingToggles.remove(key);
    Q_EMIT pendingToggleChanged(key);
}

void ActionItemsHubModel::commitSettlingToggles()
{
    // The rows already showed these changes; leaving the hub must not take them back.
    std::map<QString, SettlingToggle> settling;
    settling.swap(m_toggleTasks);
    for (auto &[key, toggle] : settling) {
        toggle.timer.reset();
        const HistoryEntry entry = toggleEntry(toggle.item, toggle.oldDone, toggle.newDone);
        m_undoStack.append(entry);
        if (m_undoStack.size() > kHistoryLimit)
            m_undoStack.removeFirst();
        m_redoStack.clear();
        apply(toggle.store, entry.noteId, entry.itemId, entry.after);
    }
    if (!m_pendingToggles.isEmpty()) {
        const QStringList keys = m_pendingToggles.keys();
        m_pendingToggles.clear();
        for (const QString &key : keys)
            Q_EMIT pendingToggleChanged(key);
    }
}

void ActionItemsHubModel::assign(const EnrichedActionItem &item, const std::optional<QString> &name,
                                 WorkspaceStore *store)
{
    setOpenAssigneeMenu(std::nullopt);
    const std::optional<QString> current = item.assignee();
    if (current == name)
        return;
    HistoryEntry entry;
    entry.noteId = item.noteId;
    entry.itemId = item.item.id;
    entry.before.ownerLabel = item.item.ownerLabel;
    entry.after.ownerLabel = name;
    entry.label = name ? QStringLiteral("Assigned to ") + *name : QStringLiteral("Unassigned");
    record(entry, store);
}

void ActionItemsHubModel::apply(WorkspaceStore *store, const QString &noteId, const QString &itemId,
                                const Patch &patch)
{
    // A store that is closing writes nothing more; its account is being left.
    if (!store || store->isTornDown())
        return;
    store->updateActionItem(noteId, itemId, patch.done, patch.status, patch.ownerLabel);
}

void ActionItemsHubModel::record(const HistoryEntry &entry, WorkspaceStore *store)
{
    m_undoStack.append(entry);
    if (m_undoStack.size() > kHistoryLimit)
        m_undoStack.removeFirst();
    m_redoStack.clear();
    apply(store, entry.noteId, entry.itemId, entry.after);
    showToast(entry.label, UndoToast::Action::undo);
}

void ActionItemsHubModel::undo(WorkspaceStore *store)
{
    if (m_undoStack.isEmpty()) {
        showToast(QStringLiteral("Nothing to undo"), std::nullopt);
        return;
    }
    const HistoryEntry entry = m_undoStack.takeLast();
    m_redoStack.append(entry);
    apply(store, entry.noteId, entry.itemId, entry.before);
    showToast(QStringLiteral("Undone — ") + entry.label.toLower(), UndoToast::Action::redo);
}

void ActionItemsHubModel::redo(WorkspaceStore *store)
{
    if (m_redoStack.isEmpty()) {
        showToast(QStringLiteral("Nothing to redo"), std::nullopt);
        return;
    }
    const HistoryEntry entry = m_redoStack.takeLast();
    m_undoStack.append(entry);
    apply(store, entry.noteId, entry.itemId, entry.after);
    showToast(entry.label, UndoToast::Action::undo);
}

void ActionItemsHubModel::showToast(const QString &message, std::optional<UndoToast::Action> action)
{
    const UndoToast toast { QUuid::createUuid(), message, action };
    m_toast = toast;
    Q_EMIT toastChanged();
    m_toastTimer = m_clock->createTimer();
    m_toastTimer->setSingleShot(true);
    connect(m_toastTimer.get(), &Timer::timeout, this, [this, id = toast.id] {
        if (m_toast && m_toast->id == id) {
            m_toast.reset();
            Q_EMIT toastChanged();
        }
    });
    m_toastTimer->start(kToastLifetime);
}

void ActionItemsHubModel::commitPendingChanges()
{
    commitSettlingToggles();
    if (m_toastTimer)
        m_toastTimer->stop();
}

// ---- For views --------------------------------------------------------------------------------

void ActionItemsHubModel::toggleItem(const QString &key, WorkspaceStore *store)
{
    if (const EnrichedActionItem *item = itemByKey(key))
        toggle(*item, store);
}

void ActionItemsHubModel::assignItem(const QString &key, const QString &name, WorkspaceStore *store)
{
    const EnrichedActionItem *item = itemByKey(key);
    if (!item) {
        setOpenAssigneeMenu(std::nullopt);
        return;
    }
    assign(*item, name.isEmpty() ? std::nullopt : std::optional(name), store);
}

void ActionItemsHubModel::unassignItem(const QString &key, WorkspaceStore *store)
{
    setOpenAssigneeMenu(std::nullopt);
    const EnrichedActionItem *item = itemByKey(key);
    if (!item || !item->assignee())
        return;
    assign(*item, std::nullopt, store);
}

void ActionItemsHubModel::performToastAction(WorkspaceStore *store)
{
    if (!m_toast || !m_toast->action)
        return;
    if (*m_toast->action == UndoToast::Action::redo)
        redo(store);
    else
        undo(store);
}

QVariant ActionItemsHubModel::pendingValue(const QString &key) const
{
    const auto found = m_pendingToggles.constFind(key);
    return found == m_pendingToggles.cend() ? QVariant() : QVariant(*found);
}

void ActionItemsHubModel::toggleItemMenu(const QString &key)
{
    const bool open = m_openAssigneeMenu == key;
    setAssigneeMenuOpen(false);
    setOpenAssigneeMenu(open ? std::nullopt : std::optional(key));
}

void ActionItemsHubModel::closeItemMenu(const QString &key)
{
    if (m_openAssigneeMenu == key)
        setOpenAssigneeMenu(std::nullopt);
}

void ActionItemsHubModel::toggleFilterMenu()
{
    setOpenAssigneeMenu(std::nullopt);
    setAssigneeMenuOpen(!m_isAssigneeMenuOpen);
}

void ActionItemsHubModel::selectFilter(const QString &kind, const QString &name)
{
    const auto parsed = ActionItemAssigneeFilter::kindFromRawValue(kind);
    ActionItemAssigneeFilter filter;
    filter.kind = parsed.value_or(ActionItemAssigneeFilter::Kind::all);
    if (filter.kind == ActionItemAssigneeFilter::Kind::person)
        filter.name = name;
    setAssigneeFilter(filter);
    setAssigneeMenuOpen(false);
}

void ActionItemsHubModel::clearFilters()
{
    setSearchQuery({});
    setAssigneeFilter(ActionItemAssigneeFilter::all());
}

QString ActionItemsHubModel::handleKey(int key, int modifiers, bool editingText, bool overlayOpen,
                                       WorkspaceStore *store)
{
    switch (keyAction(key, Qt::KeyboardModifiers(modifiers), editingText, overlayOpen)) {
    case KeyAction::none:
        return {};
    case KeyAction::focusSearch:
        return QStringLiteral("focusSearch");
    case KeyAction::undo:
        undo(store);
        return QStringLiteral("handled");
    case KeyAction::redo:
        redo(store);
        return QStringLiteral("handled");
    }
    return {};
}

} // namespace vesko
