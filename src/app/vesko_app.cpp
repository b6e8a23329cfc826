#include "app/vesko_app.h"

#include "app/workspace_commands.h"
#include "design/theme_preference.h"
#include "platform/info_dictionary.h"
#include "platform/logging.h"
#include "platform/user_defaults.h"
#include "recorder/meeting_card_window.h"
#include "recorder/meeting_menu_bar.h"
#include "recorder/meeting_tray_menu.h"
#include "recorder/system_symbol.h"
#include "signin/authentication_store.h"
#include "store/workspace_store.h"
#include "update/update_window_presenter.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QJSEngine>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcApp, "App");

namespace {
VeskoApp *g_instance = nullptr;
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

SoftwareUpdater *VeskoApp::updater()
{
    if (!m_updater)
        m_updater = SoftwareUpdater::makeDefault(m_defaults);
    return m_updater.get();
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
    if (!m_menuBarLabel) {
        m_menuBarLabel = std::make_unique<MeetingMenuBarLabel>(
            meetings(), authentication(), m_defaults, [this] { showMainWindow(); });
    }
    m_menuBarLabel->appear();
    if (m_tray && !m_menuBarMenu)
        attachTrayMenu();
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
    // The floating card and the update engine's window are windows of their own over the same
    // QML engine, made on first show.
    if (window) {
        MeetingCardWindow::install(qmlEngine(window));
        UpdateWindowPresenter::install(qmlEngine(window), updater());
    }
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
    // The upload would go again at the next start, but the user decides whether to wait for it.
    if (quitNeedsConfirmation() && m_window) {
        showMainWindow();
        Q_EMIT quitConfirmationRequested();
        return;
    }
    QCoreApplication::quit();
}

void VeskoApp::quitAnyway()
{
    QCoreApplication::quit();
}

bool VeskoApp::quitNeedsConfirmation() const
{
    const WorkspaceStore *store = m_commands ? m_commands->store() : nullptr;
    return store && store->hasRunningUploads();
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
    // The menu's rows follow the meeting coordinator, which is made once the window is up
    // (startMeetingDetection); until then the tray shows the idle look.
    m_tray = std::make_unique<QSystemTrayIcon>(systemSymbolIcon(
        QStringLiteral("waveform"), QGuiApplication::palette().color(QPalette::WindowText)));
    m_tray->setToolTip(QStringLiteral("Vesko"));
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    showMainWindow();
            });
    m_tray->show();
}

void VeskoApp::attachTrayMenu()
{
    m_menuBarMenu = std::make_unique<MeetingMenuBarMenu>(meetings(), m_defaults);
    m_menuBarMenu->terminate = [this] { quit(); };
    connect(m_menuBarMenu.get(), &MeetingMenuBarMenu::labelChanged, this,
            &VeskoApp::updateTrayIcon);
    m_trayMenuRows = std::make_unique<MeetingTrayMenu>(m_menuBarMenu.get(), m_trayMenu.get());
    updateTrayIcon();
}

void VeskoApp::updateTrayIcon()
{
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    m_tray->setIcon(systemSymbolIcon(m_menuBarMenu->iconName(), ink));
    m_tray->setToolTip(m_menuBarMenu->accessibleLabel());
}

} // namespace vesko
