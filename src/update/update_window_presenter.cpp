#include "update/update_window_presenter.h"

#include "platform/logging.h"
#include "platform/update_user_driver.h"
#include "update/software_updater.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

VESKO_LOGGING_CATEGORY(lcUpdateWindow, "Update")

namespace vesko {

UpdateWindowPresenter::UpdateWindowPresenter(QQmlEngine *engine, UpdateUserDriver *driver,
                                             QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_driver(driver)
{
    connect(driver, &UpdateUserDriver::shownChanged, this, [this] {
        if (m_driver->isShown())
            show();
        else if (m_window)
            m_window->hide();
    });
    connect(driver, &UpdateUserDriver::presented, this, &UpdateWindowPresenter::present);
    connect(driver, &UpdateUserDriver::changed, this, [this] {
        const QString saved = m_driver->savedArchivePath();
        if (!saved.isEmpty() && saved != m_revealed) {
            m_revealed = saved;
            revealInFileManager(saved);
        }
    });
    if (driver->isShown())
        show();
}

UpdateWindowPresenter::~UpdateWindowPresenter()
{
    delete m_window.data();
}

void UpdateWindowPresenter::install(QQmlEngine *engine, SoftwareUpdater *updater)
{
    if (!engine || !updater || !updater->controller())
        return;
    UpdateUserDriver *driver = updater->controller()->userDriver();
    if (!driver)
        return;
    new UpdateWindowPresenter(engine, driver, updater);
}

void UpdateWindowPresenter::show()
{
    if (!m_window) {
        QQmlComponent component(m_engine,
                                QUrl(QStringLiteral("qrc:/Vesko/Update/UpdateWindow.qml")));
        QVariantMap properties;
        properties.insert(QStringLiteral("driver"), QVariant::fromValue(m_driver.data()));
        QObject *object = component.createWithInitialProperties(properties);
        m_window = qobject_cast<QQuickWindow *>(object);
        if (!m_window) {
            qCWarning(lcUpdateWindow) << "update window failed:" << component.errorString();
            delete object;
            return;
        }
    }
    present();
}

void UpdateWindowPresenter::present()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void UpdateWindowPresenter::revealInFileManager(const QString &path)
{
    // The desktop's file manager interface selects the file; without one the folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder = QFileInfo(path).absolutePath()] {
                         watcher->deleteLater();
                         if (watcher->isError())
                             QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                     });
}

} // namespace vesko
