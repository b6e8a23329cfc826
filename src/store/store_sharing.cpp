#include "store/workspace_store.h"

#include "service/workspace_api.h"
#include "store/write_turns.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUrl>

#include <memory>
#include <utility>

namespace vesko {

namespace {

QStringList withoutRepeats(const QStringList &list)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &entry : list) {
        if (seen.contains(entry))
            continue;
        seen.insert(entry);
        kept.append(entry);
    }
    return kept;
}

} // namespace

QString WorkspaceStore::shareURL(const Note &note) const
{
    if (const auto it = m_shareURLs.constFind(note.id); it != m_shareURLs.cend())
        return *it;
    // An empty token is no token: the link would end in "/shared/notes/" and open nothing. The
    // token or id is one path segment, whatever characters the service put in it.
    const QString segment
        = note.shareToken && !note.shareToken->isEmpty() ? *note.shareToken : note.id;
    return webHost() + QStringLiteral("/shared/notes/")
        + QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

void WorkspaceStore::applyShareState(const ShareState &state, const QString &noteId)
{
    const qsizetype index = indexOfNote(noteId);
    if (index < 0)
        return;
    Note note = m_notes.at(index);
    if (state.isShared)
        note.isShared = *state.isShared;
    if (state.shareToken)
        note.shareToken = state.shareToken;
    if (state.invitedEmails)
        note.invitedEmails = *state.invitedEmails;
    if (state.shareUrl)
        setShareURL(noteId, *state.shareUrl);
    replaceNote(index, note);
    if (auto base = m_serverBase.find(noteId); base != m_serverBase.end()) {
        base->isShared = note.isShared;
        base->shareToken = note.shareToken;
    }
}

QCoro::Task<bool> WorkspaceStore::setLinkAccess(QString noteId, bool isShared)
{
    QPointer<WorkspaceStore> guard(this);
    const auto turn = std::make_shared<WriteTurn>();
    AfterTurn afterPrevious { m_linkAccessTurns.value(noteId).lock() };
    m_linkAccessTurns.insert(noteId, turn);
    const TurnEnd end { turn };
    co_await afterPrevious;
    if (!guard)
        co_return false;

    std::optional<ShareState> state;
    std::exception_ptr failure;
    QJsonObject payload;
    payload.insert(QStringLiteral("isShared"), isShared);
    try {
        auto awaited = m_api->updateSharing(noteId, payload);
        state = co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;
    if (!state) {
        handleError(failure, true);
        showToast(QStringLiteral("Failed to update share access"), false, false);
        co_return false;
    }
    applyShareState(*state, noteId);
    const QString done = isShared ? QString("Access set to Anyone with the link")
                                  : QString("Access set to Only with people shared");
    showToast(done, false, false);
    co_return true;
}

QCoro::Task<bool> WorkspaceStore::sendShareInvite(QString email, QString noteId)
{
    const QString normalised = email.trimmed().toLower();
    if (normalised.isEmpty())
        co_return false;
    QPointer<WorkspaceStore> guard(this);
    auto awaited = flushPendingSave();
    co_await std::move(awaited);
    if (!guard)
        co_return false;

    std::optional<ShareState> state;
    std::exception_ptr failure;
    try {
        auto awaited2 = m_api->shareByEmail(noteId, normalised);
        state = co_await std::move(awaited2);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;
    if (!state) {
        handleError(failure, true);
        showToast(errorMessage(failure, QStringLiteral("Failed to send invite")), false, false);
        co_return false;
    }
    const qsizetype index = indexOfNote(noteId);
    if (index >= 0) {
        Note note = m_notes.at(index);
        QStringList invited = state->invitedEmails.value_or(note.invitedEmails);
        if (!state->invitedEmails)
            invited.append(normalised);
        note.invitedEmails = withoutRepeats(invited);
        replaceNote(index, note);
    }
    if (state->shareUrl)
        setShareURL(noteId, *state->shareUrl);
    showToast(QStringLiteral("Invite sent to ") + normalised, false, false);
    co_return true;
}

QCoro::Task<> WorkspaceStore::removeShareAccess(QString email, QString noteId)
{
    QPointer<WorkspaceStore> guard(this);
    std::optional<ShareState> state;
    std::exception_ptr failure;
    QJsonObject payload;
    payload.insert(QStringLiteral("removeEmail"), email.toLower());
    try {
        auto awaited = m_api->updateSharing(noteId, payload);
        state = co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (!state) {
        handleError(failure, true);
        showToast(errorMessage(failure, QStringLiteral("Failed to remove access")), false, false);
        co_return;
    }
    const qsizetype index = indexOfNote(noteId);
    if (index >= 0) {
        Note note = m_notes.at(index);
        if (state->invitedEmails) {
            note.invitedEmails = *state->invitedEmails;
        } else {
            const QString removed = email.toLower();
            note.invitedEmails.removeIf(
                [&](const QString &entry) { return entry.toLower() == removed; });
        }
        replaceNote(index, note);
    }
    if (state->shareUrl)
        setShareURL(noteId, *state->shareUrl);
    showToast(QStringLiteral("Removed access for ") + email, false, false);
}

QCoro::Task<TemplateIndex> WorkspaceStore::loadTemplateIndex()
{
    if (m_templateIndex)
        co_return *m_templateIndex;
    QPointer<WorkspaceStore> guard(this);
    auto awaited = m_api->fetchTemplates();
    TemplateIndex index = co_await std::move(awaited);
    if (guard) {
        m_templateIndex = index;
        Q_EMIT templateIndexChanged();
    }
    co_return index;
}

QCoro::Task<TemplateDetail> WorkspaceStore::loadTemplateDetail(QString id)
{
    if (const auto it = m_templateDetails.constFind(id); it != m_templateDetails.cend())
        co_return *it;
    QPointer<WorkspaceStore> guard(this);
    auto awaited = m_api->fetchTemplate(id);
    TemplateDetail detail = co_await std::move(awaited);
    if (guard)
        m_templateDetails.insert(id, detail);
    co_return detail;
}

QCoro::Task<> WorkspaceStore::deleteSelectedNote()
{
    const std::optional<Note> note = selectedNote();
    if (!note || m_isDeletingNote)
        co_return;
    setIsDeletingNote(true);
    QPointer<WorkspaceStore> guard(this);
    std::exception_ptr failure;
    try {
        auto awaited = m_api->deleteNote(note->id);
        co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        handleError(failure, true);
        showToast(errorMessage(failure, QStringLiteral("Failed to delete note")), false, false);
        setIsDeletingNote(false);
        co_return;
    }
    setDeleteConfirmOpen(false);
    if (m_pendingSaves.contains(note->id)) {
        clearPendingSave(note->id);
        m_saveTasks.erase(note->id);
    }
    QList<Note> notes = m_notes;
    notes.removeIf([&](const Note &candidate) { return candidate.id == note->id; });
    setNotes(std::move(notes));
    m_serverBase.remove(note->id);
    m_newestRemote.remove(note->id);
    setSelectedNoteId(m_notes.isEmpty() ? std::nullopt
                                        : std::optional<QString>(m_notes.first().id));
    showToast(QStringLiteral("Note deleted"), false, false);
    scheduleCacheSave();
    setIsDeletingNote(false);
}

void WorkspaceStore::requestDeleteSelectedNote()
{
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->deleteSelectedNote();
            co_await std::move(awaited);
        }
    }(this);
}

void WorkspaceStore::windUpDeletedAccount()
{
    if (m_didRequestSignOut)
        return;
    m_didRequestSignOut = true;
    m_saveTasks.clear();
    m_pendingSaves.clear();
    setDeleteAccountOpen(false);
    setSettingsOpen(false);
    teardown();
    if (onAccountDeleted)
        onAccountDeleted();
}

QCoro::Task<std::optional<QString>> WorkspaceStore::deleteAccount(QString confirmEmail)
{
    QPointer<WorkspaceStore> guard(this);
    std::exception_ptr failure;
    try {
        auto awaited = m_api->deleteAccount(confirmEmail);
        co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return std::nullopt;
    if (!failure) {
        windUpDeletedAccount();
        co_return std::nullopt;
    }
    const AccountDeletion::Outcome outcome = AccountDeletion::failureMessage(failure);
    switch (outcome.kind) {
    case AccountDeletion::Outcome::Kind::deleted:
        windUpDeletedAccount();
        co_return std::nullopt;
    case AccountDeletion::Outcome::Kind::signInAgain:
        setDeleteAccountOpen(false);
        handleError(VeskoAPIError::unauthorized(), true);
        co_return std::nullopt;
    case AccountDeletion::Outcome::Kind::message:
        break;
    }
    co_return outcome.message;
}

} // namespace vesko
