#include "service/shared_session.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace vesko {

std::shared_ptr<QNetworkAccessManager> SharedSession::manager()
{
    static std::shared_ptr<QNetworkAccessManager> shared = [] {
        auto *manager = new QNetworkAccessManager();
        manager->setCookieJar(new SharedCookieJar(manager));
        manager->setCache(nullptr);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Kept for the life of the process: destroying it after the application object would
        // touch a network stack that is already gone.
        return std::shared_ptr<QNetworkAccessManager>(manager, [](QNetworkAccessManager *) {});
    }();
    return shared;
}

SharedCookieJar *SharedSession::cookieJar()
{
    return static_cast<SharedCookieJar *>(manager()->cookieJar());
}

} // namespace vesko
