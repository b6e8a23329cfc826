#include "store/workspace_store.h"

#include "service/service_outcome.h"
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

    QJsonObject payload;
    payload.insert(QStringLiteral("isShared"), isShared);
    auto updating = outcomeOf(m_api->updateSharing(noteId, payload));
    const ServiceOutcome<ShareState> updated = co_await std::move(updating);
    if (!guard)
        co_return false;
    if (updated.failed()) {
        handleError(updated.error, true);
        showToast(QStringLiteral("Failed to update share access"), false, false);
        co_return false;
    }
    applyShareState(*updated.value, noteId);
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

    auto inviting = outcomeOf(m_api->shareByEmail(noteId, normalised));
    const ServiceOutcome<ShareState> invitation = co_await std::move(inviting);
    if (!guard)
        co_return false;
    if (invitation.failed()) {
        handleError(invitation.error, true);
        showToast(errorMessage(invitation.error, QStringLiteral("Failed to send invite")), false,
                  false);
        co_return false;
    }
    const ShareState &state = *invitation.value;
    const qsizetype index = indexOfNote(noteId);
    if (index >= 0) {
        Note note = m_notes.at(index);
        QStringList invited = state.invitedEmails.value_or(note.invitedEmails);
        if (!state.invitedEmails)
            invited.append(normalised);
        note.invitedEmails = withoutRepeats(invited);
        replaceNote(index, note);
    }
    if (state.shareUrl)
        setShareURL(noteId, *state.shareUrl);
    showToast(QStringLiteral("Invite sent to ") + normalised, false, false);
    co_return true;
}

QCoro::Task<> WorkspaceStore::removeShareAccess(QString email, QString noteId)
{
    QPointer<WorkspaceStore> guard(this);
    QJsonObject payload;
    payload.insert(QStringLiteral("removeEmail"), email.toLower());
    auto removing = outcomeOf(m_api->updateSharing(noteId, payload));
    const ServiceOutcome<ShareState> removal = co_await std::move(removing);
    if (!guard)
        co_return;
    if (removal.failed()) {
        handleError(removal.error, true);
        showToast(errorMessage(removal.error, QStringLiteral("Failed to remove access")), false,
                  false);
        co_return;
    }
    const ShareState &state = *removal.value;
    const qsizetype index = indexOfNote(noteId);
    if (index >= 0) {
        Note note = m_notes.at(index);
        if (state.invitedEmails) {
            note.invitedEmails = *state.invitedEmails;
        } else {
            const QString removed = email.toLower();
            note.invitedEmails.removeIf(
                [&](const QString &entry) { return entry.toLower() == removed; });
        }
        replaceNote(index, note);
    }
    if (state.shareUrl)
        setShareURL(noteId, *state.shareUrl);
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
    auto deleting = outcomeOf(m_api->deleteNote(note->id));
    const ServiceOutcome<void> deleted = co_await std::move(deleting);
    if (!guard)
        co_return;
    if (deleted.failed()) {
        handleError(deleted.error, true);
        showToast(errorMessage(deleted.error, QStringLiteral("Failed to delete note")), false,
                  false);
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
    forgetWriteHistory(note->id);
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
    auto deleting = outcomeOf(m_api->deleteAccount(confirmEmail));
    const ServiceOutcome<void> deleted = co_await std::move(deleting);
    if (!guard)
        co_return std::nullopt;
    if (!deleted.failed()) {
        windUpDeletedAccount();
        co_return std::nullopt;
    }
    const AccountDeletion::Outcome outcome = AccountDeletion::failureMessage(deleted.error);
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
