#include "sharing/share_modal_model.h"

#include "design/clipboard.h"
#include "sharing/share_people.h"

#include <QGuiApplication>

#include <chrono>

namespace vesko {

using namespace std::chrono_literals;

// --- Invited people --------------------------------------------------------------------------

int SharePeopleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_emails.size());
}

QVariant SharePeopleModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &email = m_emails.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case EmailRole:
        return email;
    case InitialRole:
        return SharePeople::avatarInitial(email);
    default:
        return {};
    }
}

QHash<int, QByteArray> SharePeopleModel::roleNames() const
{
    return { { EmailRole, "email" }, { InitialRole, "initial" } };
}

void SharePeopleModel::setEmails(const QStringList &emails)
{
    if (emails == m_emails)
        return;
    // Rows are their addresses: one that stays keeps its row (and its open menu); a removed or
    // added one only removes or adds its own.
    for (int i = int(m_emails.size()) - 1; i >= 0; --i) {
        if (!emails.contains(m_emails.at(i))) {
            beginRemoveRows({}, i, i);
            m_emails.removeAt(i);
            endRemoveRows();
        }
    }
    bool sameOrder = true;
    qsizetype kept = 0;
    for (const QString &email : emails) {
        if (m_emails.contains(email)) {
            if (kept >= m_emails.size() || m_emails.at(kept) != email)
                sameOrder = false;
            ++kept;
        }
    }
    if (!sameOrder) {
        beginResetModel();
        m_emails = emails;
        endResetModel();
        return;
    }
    for (int i = 0; i < emails.size(); ++i) {
        if (i < m_emails.size() && m_emails.at(i) == emails.at(i))
            continue;
        beginInsertRows({}, i, i);
        m_emails.insert(i, emails.at(i));
        endInsertRows();
    }
}

// --- The modal -------------------------------------------------------------------------------

ShareModalModel::ShareModalModel(QObject *parent)
    : QObject(parent)
{
}

ShareModalModel::~ShareModalModel() = default;

void ShareModalModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_store = store;
    if (m_store) {
        m_storeConnections << connect(m_store, &WorkspaceStore::notesChanged, this,
                                      &ShareModalModel::noteMayHaveChanged);
        m_storeConnections << connect(m_store, &WorkspaceStore::userChanged, this,
                                      &ShareModalModel::noteChanged);
        m_storeConnections << connect(m_store, &WorkspaceStore::shareURLsChanged, this,
                                      &ShareModalModel::shareUrlChanged);
        if (const std::optional<Note> selected = m_store->selectedNote())
            setInitialNote(*selected);
    }
    Q_EMIT storeChanged();
}

void ShareModalModel::setInitialNote(const Note &note)
{
    m_initialNote = note;
    m_shownIsShared = note.isShared;
    setAnyoneWithLink(note.isShared);
    m_people.setEmails(note.invitedEmails);
    Q_EMIT noteChanged();
    Q_EMIT shareUrlChanged();
}

Note ShareModalModel::note() const
{
    if (m_store) {
        if (const Note *current = m_store->noteById(m_initialNote.id))
            return *current;
    }
    return m_initialNote;
}

void ShareModalModel::noteMayHaveChanged()
{
    const Note current = note();
    m_people.setEmails(current.invitedEmails);
    // The card follows the note's access as it changes (a reply applied, a sync); the value the
    // modal opened with is no change.
    if (current.isShared != m_shownIsShared) {
        m_shownIsShared = current.isShared;
        setAnyoneWithLink(current.isShared);
    }
    Q_EMIT noteChanged();
    Q_EMIT shareUrlChanged();
}

QString ShareModalModel::title() const
{
    return SharePeople::modalTitle(note());
}

QString ShareModalModel::ownerName() const
{
    if (!m_store)
        return SharePeople::nameFromEmail(note().userEmail);
    const Note current = note();
    return SharePeople::ownerDisplayName(current, m_store->user(), m_store->isOwnNote(current));
}

QString ShareModalModel::ownerInitial() const
{
    return SharePeople::avatarInitial(ownerName());
}

QString ShareModalModel::ownerEmail() const
{
    return note().userEmail;
}

bool ShareModalModel::ownerIsCurrentUser() const
{
    return m_store && m_store->isOwnNote(note());
}

QString ShareModalModel::shareUrl() const
{
    return m_store ? m_store->shareURL(note()) : QString();
}

void ShareModalModel::setEmailInput(const QString &text)
{
    if (m_emailInput == text)
        return;
    const bool couldInvite = canInvite();
    m_emailInput = text;
    Q_EMIT emailInputChanged();
    if (couldInvite != canInvite())
        Q_EMIT inviteStateChanged();
}

void ShareModalModel::setSendingInvite(bool value)
{
    if (m_isSendingInvite == value)
        return;
    m_isSendingInvite = value;
    Q_EMIT inviteStateChanged();
}

void ShareModalModel::sendInvite()
{
    const QString email = trimmedEmail();
    if (email.isEmpty() || m_isSendingInvite)
        return;
    setSendingInvite(true);
    runInvite(this, m_store, note().id, email);
}

QCoro::Task<> ShareModalModel::runInvite(QPointer<ShareModalModel> model,
                                         QPointer<WorkspaceStore> store, QString noteId,
                                         QString email)
{
    bool sent = false;
    if (store) {
        auto awaited = store->sendShareInvite(email, noteId);
        sent = co_await std::move(awaited);
    }
    if (!model)
        co_return;
    // Also clears what was typed while the invitation was on its way.
    if (sent)
        model->setEmailInput(QString());
    model->setSendingInvite(false);
}

void ShareModalModel::setAnyoneWithLink(bool value)
{
    if (m_isAnyoneWithLink == value)
        return;
    m_isAnyoneWithLink = value;
    Q_EMIT isAnyoneWithLinkChanged();
}

void ShareModalModel::changeGeneralAccess(bool anyoneWithLink)
{
    if (anyoneWithLink == m_isAnyoneWithLink)
        return;
    setAnyoneWithLink(anyoneWithLink);
    runAccessChange(this, m_store, note().id, anyoneWithLink);
}

QCoro::Task<> ShareModalModel::runAccessChange(QPointer<ShareModalModel> model,
                                               QPointer<WorkspaceStore> store, QString noteId,
                                               bool anyoneWithLink)
{
    bool changed = false;
    if (store) {
        auto awaited = store->setLinkAccess(noteId, anyoneWithLink);
        changed = co_await std::move(awaited);
    }
    if (model && !changed)
        model->setAnyoneWithLink(model->note().isShared);
}

void ShareModalModel::setOpenRoleMenuEmail(std::optional<QString> email)
{
    if (m_openRoleMenuEmail == email)
        return;
    m_openRoleMenuEmail = std::move(email);
    Q_EMIT openRoleMenuEmailChanged();
}

void ShareModalModel::setEmailToRevoke(std::optional<QString> email)
{
    if (m_emailToRevoke == email)
        return;
    m_emailToRevoke = std::move(email);
    Q_EMIT emailToRevokeChanged();
}

void ShareModalModel::setRoleMenuOpen(const QString &email, bool open)
{
    if (open)
        setOpenRoleMenuEmail(email);
    else if (m_openRoleMenuEmail == email)
        setOpenRoleMenuEmail(std::nullopt);
}

void ShareModalModel::requestRevoke(const QString &email)
{
    setOpenRoleMenuEmail(std::nullopt);
    setEmailToRevoke(email);
}

void ShareModalModel::cancelRevoke()
{
    setEmailToRevoke(std::nullopt);
}

void ShareModalModel::confirmRevoke()
{
    if (!m_emailToRevoke)
        return;
    const QString email = *m_emailToRevoke;
    setEmailToRevoke(std::nullopt);
    runRevoke(m_store, note().id, email);
}

QCoro::Task<> ShareModalModel::runRevoke(QPointer<WorkspaceStore> store, QString noteId,
                                         QString email)
{
    if (!store)
        co_return;
    // The row goes when the store updates the note; the store tells the outcome.
    auto awaited = store->removeShareAccess(email, noteId);
    co_await std::move(awaited);
}

QString ShareModalModel::revokeMessage(const QColor &ink) const
{
    return m_emailToRevoke ? SharePeople::revokeMessage(*m_emailToRevoke, ink.name()) : QString();
}

void ShareModalModel::copyShareLink()
{
    runCopy(this, m_store, note());
}

QCoro::Task<> ShareModalModel::runCopy(QPointer<ShareModalModel> model,
                                       QPointer<WorkspaceStore> store, Note snapshot)
{
    if (!store)
        co_return;
    auto awaited = store->flushPendingSave();
    co_await std::move(awaited);
    if (!store)
        co_return;
    const Note *current = store->noteById(snapshot.id);
    const QString link = store->shareURL(current ? *current : snapshot);
    if (!copyToClipboard(link)) {
        store->showToast(QStringLiteral("Failed to copy link"), false, false);
        co_return;
    }
    if (model)
        model->setLinkCopied(true);
    store->showToast(QStringLiteral("Link copied to clipboard"), false, false);
    if (model)
        model->linkCopied();
}

void ShareModalModel::linkCopied()
{
    if (!m_store)
        return;
    // Each copy starts the two seconds again; the modal's end cancels the wait.
    m_copyResetTask.start(
        [this, guard = QPointer(this), store = m_store](CancellationToken token) -> QCoro::Task<> {
            if (!store)
                co_return;
            const bool waited = co_await sleep(store->clock(), 2s, token);
            if (waited && alive(guard, token))
                setLinkCopied(false);
        });
}

void ShareModalModel::setLinkCopied(bool value)
{
    if (m_isLinkCopied == value)
        return;
    m_isLinkCopied = value;
    Q_EMIT isLinkCopiedChanged();
}

void ShareModalModel::dismiss()
{
    if (m_store)
        m_store->setShareOpen(false);
}

void ShareModalModel::done()
{
    setEmailToRevoke(std::nullopt);
    if (m_store)
        m_store->setShareOpen(false);
}

bool ShareModalModel::handleKey(int key)
{
    if (key != Qt::Key_Escape || QGuiApplication::modalWindow())
        return false;
    // The search palette, the delete dialog and the gallery lie above the modal: the shell
    // closes them first.
    if (m_store
        && (m_store->isSearchOpen() || m_store->isDeleteConfirmOpen()
            || m_store->templateGalleryIntent()))
        return false;
    if (m_openRoleMenuEmail) {
        setOpenRoleMenuEmail(std::nullopt);
        return true;
    }
    if (m_emailToRevoke) {
        setEmailToRevoke(std::nullopt);
        return true;
    }
    dismiss();
    return true;
}

} // namespace vesko
