#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include <memory>

class QNetworkAccessManager;

namespace vesko {

// The cookie storage of the shared session. It lives in memory only: the session cookie is
// never written to disk in the clear.
class SharedCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // Every cookie, in the order stored.
    QList<QNetworkCookie> cookies() const { return allCookies(); }
    void setCookies(const QList<QNetworkCookie> &cookies) { setAllCookies(cookies); }
    using QNetworkCookieJar::deleteCookie;
    using QNetworkCookieJar::insertCookie;
};

// The process-wide session: one network manager with the shared cookie storage, used by the
// sign-in service and the two event streams. Created on first use on the main thread.
class SharedSession
{
public:
    static std::shared_ptr<QNetworkAccessManager> manager();
    static SharedCookieJar *cookieJar();
};

} // namespace vesko
