#include "ask/ask_history_model.h"

#include "service/service_errors.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"
#include "store/write_turns.h"

#include <algorithm>

namespace vesko {

AskHistoryModel::AskHistoryModel(QObject *parent)
    : QObject(parent)
{
}

void AskHistoryModel::setItems(QList<ConversationSummary> items)
{
    if (m_items == items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void AskHistoryModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void AskHistoryModel::setMenuId(std::optional<QString> id)
{
    if (m_menuId == id)
        return;
    m_menuId = std::move(id);
    Q_EMIT menuIdChanged();
}

void AskHistoryModel::setRenamingId(std::optional<QString> id)
{
    if (m_renamingId == id)
        return;
    m_renamingId = std::move(id);
    Q_EMIT renamingIdChanged();
}

void AskHistoryModel::setRenameText(const QString &text)
{
    if (m_renameText == text)
        return;
    m_renameText = text;
    Q_EMIT renameTextChanged();
}

void AskHistoryModel::setMenuIdText(const QString &id)
{
    setMenuId(id.isEmpty() ? std::nullopt : std::optional(id));
}

void AskHistoryModel::setRenamingIdText(const QString &id)
{
    setRenamingId(id.isEmpty() ? std::nullopt : std::optional(id));
}

void AskHistoryModel::setIsLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void AskHistoryModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

qsizetype AskHistoryModel::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

void AskHistoryModel::open(WorkspaceStore *store)
{
    setMenuId(std::nullopt);
    setRenamingId(std::nullopt);
    ++m_focusRequest;
    Q_EMIT focusRequestChanged();
    load(store);
}

void AskHistoryModel::load(WorkspaceStore *store)
{
    setIsLoading(true);
    setError(std::nullopt);
    QPointer<WorkspaceStore> weakStore(store);
    m_loadTask.start(
        [this, guard = QPointer(this), weakStore](CancellationToken token) -> QCoro::Task<> {
            if (!weakStore)
                co_return;
            auto fetching = outcomeOf(weakStore->api()->fetchConversations(kLimit, token));
            ServiceOutcome<QList<ConversationSummary>> loaded = co_await std::move(fetching);
            if (loaded.cancelled() || token.isCancelled())
                co_return;
            if (loaded.failed()) {
                if (weakStore)
                    weakStore->handleError(loaded.error, true);
                if (!guard)
                    co_return;
                dropEndedChanges();
                setError(kLoadFailed);
                setIsLoading(false);
                co_return;
            }
            if (!guard)
                co_return;
            setItems(withLocalChanges(std::move(*loaded.value)));
            dropEndedChanges();
            setIsLoading(false);
        });
}

QList<ConversationFormatting::HistorySection>
AskHistoryModel::sections(const QDateTime &now,
                          const ConversationFormatting::NoteCalendar &calendar) const
{
    return ConversationFormatting::sections(ConversationFormatting::filter(m_items, m_query), now,
                                            calendar);
}

void AskHistoryModel::deleteConversation(const QString &id, WorkspaceStore *store)
{
    QPointer<AskHistoryModel> self(this);
    deleteConversation(id, store, [self](const QString &deleted) {
        if (self)
            Q_EMIT self->conversationDeleted(deleted);
    });
}

void AskHistoryModel::deleteConversation(const QString &id, WorkspaceStore *store,
                                         std::function<void(const QString &)> onDeleted)
{
    setMenuId(std::nullopt);
    QList<Removed> removed;
    QList<ConversationSummary> kept;
    QStringList before;
    for (const ConversationSummary &item : std::as_const(m_items)) {
        if (item.id == id) {
            removed.append({ item, before });
        } else {
            kept.append(item);
            before.append(item.id);
        }
    }
    setItems(std::move(kept));
    const auto turn = std::make_shared<WorkspaceStore::WriteTurn>();
    const auto after = startChange(id, turn, std::nullopt);
    runDelete(QPointer(this), QPointer(store), after, turn, id, std::move(removed),
              std::move(onDeleted));
}

QCoro::Task<> AskHistoryModel::runDelete(QPointer<AskHistoryModel> self,
                                         QPointer<WorkspaceStore> store,
                                         std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                         std::shared_ptr<WorkspaceStore::WriteTurn> turn,
                                         QString id, QList<Removed> removed,
                                         std::function<void(const QString &)> onDeleted)
{
    const TurnEnd end { turn };
    // Named, not a temporary of the co_await: the compiler would destroy that one twice.
    AfterTurn afterPrevious { std::move(after) };
    co_await afterPrevious;
    if (!store) {
        if (self)
            self->endChange(id, turn, false);
        co_return;
    }
    auto deleting = outcomeOf(store->api()->deleteConversation(id));
    const ServiceOutcome<void> deleted = co_await std::move(deleting);
    if (!deleted.failed()) {
        if (self)
            self->endChange(id, turn, true);
        if (onDeleted)
            onDeleted(id);
        co_return;
    }
    if (store)
        store->handleError(deleted.error, true);
    if (!self)
        co_return;
    self->endChange(id, turn, false);
    self->restore(removed);
    self->setError(kDeleteFailed);
}

void AskHistoryModel::restore(const QList<Removed> &removed)
{
    // A reload may have brought it back already.
    if (removed.isEmpty() || indexOf(removed.first().item.id) >= 0)
        return;
    QList<ConversationSummary> items = m_items;
    for (const Removed &entry : removed) {
        qsizetype position = 0;
        for (auto it = entry.before.crbegin(); it != entry.before.crend(); ++it) {
            const auto found
                = std::find_if(items.cbegin(), items.cend(),
                               [&](const ConversationSummary &item) { return item.id == *it; });
            if (found != items.cend()) {
                position = std::distance(items.cbegin(), found) + 1;
                break;
            }
        }
        items.insert(position, entry.item);
    }
    setItems(std::move(items));
}

void AskHistoryModel::beginRename(const QString &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    setMenuId(std::nullopt);
    setRenameText(m_items.at(index).title);
    setRenamingId(id);
}

void AskHistoryModel::commitRename(WorkspaceStore *store)
{
    if (!m_renamingId)
        return;
    const QString id = *m_renamingId;
    setRenamingId(std::nullopt);
    const QString title = ConversationFormatting::cleanTitle(m_renameText);
    if (title.isEmpty())
        return;
    const qsizetype index = indexOf(id);
    if (index < 0 || m_items.at(index).title == title)
        return;
    const QString oldTitle = m_items.at(index).title;
    QList<ConversationSummary> items = m_items;
    items[index].title = title;
    setItems(std::move(items));
    setError(std::nullopt);
    const auto turn = std::make_shared<WorkspaceStore::WriteTurn>();
    const auto after = startChange(id, turn, title);
    runRename(QPointer(this), QPointer(store), after, turn, id, oldTitle, title);
}

QCoro::Task<> AskHistoryModel::runRename(QPointer<AskHistoryModel> self,
                                         QPointer<WorkspaceStore> store,
                                         std::shared_ptr<WorkspaceStore::WriteTurn> after,
                                         std::shared_ptr<WorkspaceStore::WriteTurn> turn,
                                         QString id, QString oldTitle, QString newTitle)
{
    const TurnEnd end { turn };
    // Named, not a temporary of the co_await: the compiler would destroy that one twice.
    AfterTurn afterPrevious { std::move(after) };
    co_await afterPrevious;
    if (!store) {
        if (self)
            self->endChange(id, turn, false);
        co_return;
    }
    auto renaming = outcomeOf(store->api()->renameConversation(id, newTitle));
    const ServiceOutcome<QString> renamed = co_await std::move(renaming);
    const std::optional<QString> &saved = renamed.value;
    if (renamed.failed() && store)
        store->handleError(renamed.error, true);
    if (!self)
        co_return;
    const qsizetype index = self->indexOf(id);
    // Only while the row still shows this rename's title: a later rename, or a reload, wins.
    const bool showsThisRename = index >= 0 && self->m_items.at(index).title == newTitle;
    if (renamed.failed()) {
        self->endChange(id, turn, false);
        if (showsThisRename) {
            QList<ConversationSummary> items = self->m_items;
            items[index].title = oldTitle;
            self->setItems(std::move(items));
        }
        self->setError(kRenameFailed);
        co_return;
    }
    if (showsThisRename && saved) {
        QList<ConversationSummary> items = self->m_items;
        items[index].title = *saved;
        self->setItems(std::move(items));
    }
    self->endChange(id, turn, true, showsThisRename ? saved : std::nullopt);
}

std::shared_ptr<WorkspaceStore::WriteTurn>
AskHistoryModel::startChange(const QString &id,
                             const std::shared_ptr<WorkspaceStore::WriteTurn> &turn,
                             std::optional<QString> title)
{
    const auto found = m_changes.constFind(id);
    std::shared_ptr<WorkspaceStore::WriteTurn> previous
        = found == m_changes.cend() ? nullptr : found->turn;
    m_changes.insert(id, LocalChange { turn, std::move(title), false });
    return previous;
}

void AskHistoryModel::endChange(const QString &id,
                                const std::shared_ptr<WorkspaceStore::WriteTurn> &turn, bool keep,
                                std::optional<QString> savedTitle)
{
    const auto found = m_changes.find(id);
    // A later change of the conversation is the one a reload has to keep.
    if (found == m_changes.end() || found->turn != turn)
        return;
    // A reload that is running may have been answered before the service had this change.
    if (!keep || !m_loadTask.isRunning()) {
        m_changes.erase(found);
        return;
    }
    found->ended = true;
    if (savedTitle && found->title)
        found->title = savedTitle;
}

void AskHistoryModel::dropEndedChanges()
{
    m_changes.removeIf([](const auto &entry) { return entry.value().ended; });
}

QList<ConversationSummary> AskHistoryModel::withLocalChanges(QList<ConversationSummary> items) const
{
    if (m_changes.isEmpty())
        return items;
    QList<ConversationSummary> kept;
    kept.reserve(items.size());
    for (ConversationSummary &item : items) {
        const auto found = m_changes.constFind(item.id);
        if (found == m_changes.cend()) {
            kept.append(std::move(item));
        } else if (found->title) {
            item.title = *found->title;
            kept.append(std::move(item));
        }
    }
    return kept;
}

} // namespace vesko
