/*
 * Connects the account page and the account deletion dialog to the workspace store. The page model
 * forwards the store's user signal to its own properties. The dialog model compares the typed text
 * with the user's e-mail, then starts a coroutine that asks the store to delete the account and
 * reports the outcome back. Opening and closing the dialog is a flag in the store, so neither
 * model shows or hides anything itself.
 */
#include "settings/settings_account_model.h"

#include "service/account_endpoints.h"
#include "settings/settings_escape.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>

namespace vesko {

QString shownName(const VeskoUser &user)
{
    if (user.displayName && !user.displayName->isEmpty())
        return *user.displayName;
    // With "@ann@home" the empty first part is skipped and "ann" is shown; "@" alone leaves no
    // pieces and is returned whole.
    const QStringList pieces = user.email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? user.email : pieces.constFirst();
}

SettingsAccountModel::SettingsAccountModel(QObject *parent)
    : QObject(parent)
{
}

void SettingsAccountModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // Without this the previous store's user changes would still be announced here. On the first
    // call the connection is empty and nothing happens.
    disconnect(m_connection);
    m_store = store;
    if (m_store)
        m_connection = connect(m_store, &WorkspaceStore::userChanged, this,
                               &SettingsAccountModel::userChanged);
    Q_EMIT storeChanged();
    // The e-mail and the shown name are bound to this signal, not to storeChanged, so a new store
    // must raise both.
    Q_EMIT userChanged();
}

QString SettingsAccountModel::email() const
{
    return m_store ? m_store->user().email : QString();
}

QString SettingsAccountModel::shownNameValue() const
{
    return m_store ? shownName(m_store->user()) : QString();
}

void SettingsAccountModel::openDeleteAccount()
{
    if (m_store)
        m_store->setDeleteAccountOpen(true);
}

DeleteAccountDialogModel::DeleteAccountDialogModel(QObject *parent)
    : QObject(parent)
{
}

QStringList DeleteAccountDialogModel::deletedItems()
{
    return {
        QStringLiteral("All your notes, recordings, transcripts and summaries"),
        QStringLiteral("Your Ask and Act conversations with Vesko"),
        QStringLiteral("Connected calendars (Vesko’s access is revoked)"),
        QStringLiteral("Your voice profile, settings and sign-in methods"),
        QStringLiteral("Links you shared: people you shared notes with lose access"),
    };
}

void DeleteAccountDialogModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // The answer depends on both the store and the typed text, so each setter takes it before and
    // after its change and signals only when it flips.
    const bool could = canConfirm();
    m_store = store;
    Q_EMIT storeChanged();
    if (could != canConfirm())
        Q_EMIT canConfirmChanged();
}

void DeleteAccountDialogModel::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void DeleteAccountDialogModel::setTyped(const QString &typed)
{
    if (m_typed == typed)
        return;
    const bool could = canConfirm();
    m_typed = typed;
    Q_EMIT typedChanged();
    if (could != canConfirm())
        Q_EMIT canConfirmChanged();
}

bool DeleteAccountDialogModel::canConfirm() const
{
    return m_store && AccountDeletion::confirmationMatches(m_typed, m_store->user().email);
}

QString DeleteAccountDialogModel::email() const
{
    return m_store ? m_store->user().email : QString();
}

QString DeleteAccountDialogModel::confirmTitle() const
{
    return m_isDeleting ? QStringLiteral("Deleting…")
                        : QStringLiteral("Delete account permanently");
}

namespace {

// Not tied to the dialog: the request runs to its end even when the dialog went, and then
// changes nothing of it.
QCoro::Task<> runDeletion(QPointer<WorkspaceStore> store, QPointer<DeleteAccountDialogModel> dialog,
                          QString confirmEmail, std::function<void(std::optional<QString>)> done)
{
    // Both pointers are held by value in the coroutine, so they stay usable after the caller has
    // returned and turn null if their object is destroyed.
    if (!store)
        co_return;
    auto deleting = store->deleteAccount(std::move(confirmEmail));
    const std::optional<QString> message = co_await std::move(deleting);
    // The dialog may have been destroyed during the wait, so it is checked only now.
    if (dialog)
        done(message);
}

} // namespace

void DeleteAccountDialogModel::confirm()
{
    if (!canConfirm() || m_isDeleting)
        return;
    // Set before the request starts: a second confirm() then stops at the check above, and a
    // deletion that finishes without suspending still has its flag cleared afterwards.
    setIsDeleting(true);
    setErrorMessage(QString());
    // The address as typed, trimmed; its letter case is left to the service.
    const QString confirmEmail = m_typed.trimmed();
    QPointer<DeleteAccountDialogModel> guard(this);
    auto done = [guard](std::optional<QString> message) {
        if (!guard)
            return;
        guard->setIsDeleting(false);
        // No message becomes an empty text, so the error stays cleared.
        guard->setErrorMessage(message.value_or(QString()));
    };
    runDeletion(m_store, guard, confirmEmail, std::move(done));
}

void DeleteAccountDialogModel::dismiss()
{
    if (m_isDeleting || !m_store)
        return;
    m_store->setDeleteAccountOpen(false);
}

bool DeleteAccountDialogModel::handleKey(int key)
{
    if (key != Qt::Key_Escape || !keyBelongsTo(m_window))
        return false;
    // Escape during a deletion is swallowed and does nothing.
    if (!m_isDeleting && m_store)
        m_store->setDeleteAccountOpen(false);
    return true;
}

void DeleteAccountDialogModel::setIsDeleting(bool value)
{
    if (m_isDeleting == value)
        return;
    m_isDeleting = value;
    Q_EMIT isDeletingChanged();
}

void DeleteAccountDialogModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

} // namespace vesko
