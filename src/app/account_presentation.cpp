#include "app/account_presentation.h"

#include "service/http_transfer.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

namespace vesko {

namespace {
// Pictures the service hands out for accounts without a photo of their own: drawing the initial
// disc looks better than the service's generic logo.
constexpr QLatin1StringView kPlaceholderPicture("logo.svg");
constexpr QLatin1StringView kServiceDomain("vesko.ai");
} // namespace

QString accountDisplayName(const VeskoUser &user)
{
    const QString trimmed = user.displayName.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    const QString localPart = user.email.section(QLatin1Char('@'), 0, 0);
    if (!localPart.isEmpty())
        return localPart;
    return QStringLiteral("Account");
}

std::optional<QUrl> avatarImageURL(const std::optional<QString> &avatarUrl, bool failed,
                                   const QUrl &serviceBaseURL)
{
    if (!avatarUrl || avatarUrl->isEmpty())
        return std::nullopt;
    if (avatarUrl->contains(kPlaceholderPicture) || avatarUrl->contains(kServiceDomain))
        return std::nullopt;
    if (failed)
        return std::nullopt;
    const QUrl url(*avatarUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    // The address comes from the account's profile: a file, resource or plain-http address
    // would have the view read this machine's files or tell the network who is signed in.
    if (url.scheme() == QLatin1String("https"))
        return url;
    if (!serviceBaseURL.host().isEmpty() && sameOrigin(url, serviceBaseURL))
        return url;
    return std::nullopt;
}

QString avatarInitial(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("U");
    // One user-perceived character: a surrogate pair stays whole.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper();
}

QString avatarInitialSource(const VeskoUser &user)
{
    return user.displayName ? *user.displayName : user.email;
}

AccountPresentation::AccountPresentation(QObject *parent)
    : QObject(parent)
{
}

void AccountPresentation::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_userConnection);
    m_store = store;
    if (m_store)
        m_userConnection = connect(m_store, &WorkspaceStore::userChanged, this,
                                   &AccountPresentation::accountChanged);
    Q_EMIT storeChanged();
    Q_EMIT accountChanged();
}

QString AccountPresentation::displayName() const
{
    return m_store ? accountDisplayName(m_store->user()) : QStringLiteral("Account");
}

QString AccountPresentation::email() const
{
    return m_store ? m_store->user().email : QString();
}

QString AccountPresentation::initial() const
{
    return avatarInitial(m_store ? avatarInitialSource(m_store->user()) : QString());
}

QString AccountPresentation::avatarUrl() const
{
    return m_store ? m_store->user().avatarUrl.value_or(QString()) : QString();
}

QUrl AccountPresentation::imageURL(bool failed) const
{
    if (!m_store)
        return {};
    const QUrl serviceBaseURL = m_store->api() ? m_store->api()->baseURL() : QUrl();
    return avatarImageURL(m_store->user().avatarUrl, failed, serviceBaseURL).value_or(QUrl());
}

} // namespace vesko
