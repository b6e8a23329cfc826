#include "app/vesko_app.h"

#include "app/workspace_commands.h"
#include "design/theme_preference.h"
#include "platform/info_dictionary.h"
#include "platform/logging.h"
#include "platform/user_defaults.h"
#include "signin/authentication_store.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QJSEngine>
#include <QMenu>
#include <QQuickWindow>
#include <QSystemTrayIcon>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcApp, "App");

namespace {
VeskoApp *g_instance = nullptr;
constexpr const char *kMeetingDetectionKey = "meetingDetection.enabled";
} // namespace

VeskoApp::VeskoApp(UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults ? defaults : UserDefaults::standard())
    , m_commands(std::make_unique<WorkspaceCommands>())
{
    Q_ASSERT(!g_instance);
    g_instance = this;
    prepareDesignSystem(*m_defaults);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vesko/app/ai.tarnwick.app.svg")));
    installTray();
}

VeskoApp::~VeskoApp()
{
    if (g_instance == this)
        g_instance = nullptr;
}

VeskoApp *VeskoApp::instance()
{
    return g_instance;
}

VeskoApp *VeskoApp::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

AuthenticationStore *VeskoApp::authentication()
{
    if (!m_authentication)
        m_authentication = AuthenticationStore::makeDefault();
    return m_authentication.get();
}

QString VeskoApp::version() const
{
    return InfoDictionary::main().string(QStringLiteral("CFBundleShortVersionString"));
}

QString VeskoApp::copyright() const
{
    return InfoDictionary::main().string(QStringLiteral("NSHumanReadableCopyright"));
}

bool VeskoApp::canCheckForUpdates() const
{
    // No update engine is built in yet, so no build can check; the menu item stays disabled.
    return false;
}

MeetingCoordinator *VeskoApp::meetings()
{
    if (!m_meetings) {
        m_meetings = std::make_unique<MeetingCoordinator>();
        m_meetings->openMainWindow = [this] { showMainWindow(); };
    }
    return m_meetings.get();
}

void VeskoApp::startMeetingDetection()
{
    followSignInPhase(meetings(), authentication());
    meetings()->activate();
    meetings()->refreshCard();
}

void VeskoApp::followSignInPhase(MeetingCoordinator *coordinator,
                                 AuthenticationStore *authentication)
{
    const auto follow = [coordinator, authentication] {
        const AuthenticationStore::Phase &phase = authentication->phase();
        const bool signedIn
            = phase.kind == AuthenticationStore::Phase::Kind::signedIn && phase.user.has_value();
        const std::optional<QString> userId
            = signedIn ? std::optional<QString>(phase.user->id) : std::nullopt;
        if (coordinator->signedInUserId() == userId)
            return;
        coordinator->setSignedInUserId(userId);
        coordinator->refreshCard();
    };
    connect(authentication, &AuthenticationStore::phaseChanged, coordinator, follow);
    follow();
}

void VeskoApp::attachWindow(QQuickWindow *window)
{
    m_window = window;
}

void VeskoApp::showMainWindow()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void VeskoApp::quit()
{
    QCoreApplication::quit();
}

void VeskoApp::installTray()
{
    const bool trayAvailable = qobject_cast<QApplication *>(QCoreApplication::instance())
        && QSystemTrayIcon::isSystemTrayAvailable();
    // Without a tray nothing could bring a closed window back, so closing it ends the process.
    QGuiApplication::setQuitOnLastWindowClosed(!trayAvailable);
    if (!trayAvailable) {
        qCInfo(lcApp) << "no system tray: the application ends when its window closes";
        return;
    }
    m_trayMenu = std::make_unique<QMenu>();
    QAction *open = m_trayMenu->addAction(tr("Open Vesko"));
    connect(open, &QAction::triggered, this, &VeskoApp::showMainWindow);
    QAction *detection = m_trayMenu->addAction(tr("Detect Meetings"));
    detection->setCheckable(true);
    detection->setChecked(m_defaults->boolValue(QString::fromLatin1(kMeetingDetectionKey), true));
    connect(detection, &QAction::toggled, this, [this](bool on) {
        m_defaults->setValue(QString::fromLatin1(kMeetingDetectionKey), on);
    });
    connect(m_defaults, &UserDefaults::valueChanged, detection,
            [this, detection](const QString &key) {
                if (key == QLatin1String(kMeetingDetectionKey))
                    detection->setChecked(m_defaults->boolValue(key, true));
            });
    m_trayMenu->addSeparator();
    QAction *quitAction = m_trayMenu->addAction(tr("Quit Vesko"));
    connect(quitAction, &QAction::triggered, this, &VeskoApp::quit);

    m_tray = std::make_unique<QSystemTrayIcon>(QGuiApplication::windowIcon());
    m_tray->setToolTip(QStringLiteral("Vesko"));
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    showMainWindow();
            });
    m_tray->show();
}

} // namespace vesko
