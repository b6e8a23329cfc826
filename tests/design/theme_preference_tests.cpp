#include "design/desktop_settings.h"
#include "design/theme.h"
#include "design/theme_preference.h"
#include "design/theme_state.h"
#include "platform/user_defaults.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesko;

TEST(ThemePreference, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_EQ(themePreferenceFromRawValue(u"auto"), ThemePreference::Auto);
    EXPECT_EQ(themePreferenceFromRawValue(u"light"), ThemePreference::Light);
    EXPECT_EQ(themePreferenceFromRawValue(u"dark"), ThemePreference::Dark);
    for (const char16_t *other : { u"Dark", u"LIGHT", u"", u" dark", u"system" })
        EXPECT_FALSE(themePreferenceFromRawValue(other).has_value());
    for (const ThemePreference preference : allThemePreferences)
        EXPECT_EQ(themePreferenceFromRawValue(rawValue(preference)), preference);
}

TEST(ThemePreference, StoredValuesOtherThanLightAndDarkFollowTheDesktop)
{
    const std::pair<std::optional<QString>, ThemePreference> cases[] = {
        { std::nullopt, ThemePreference::Auto },
        { QStringLiteral("light"), ThemePreference::Light },
        { QStringLiteral("dark"), ThemePreference::Dark },
        { QStringLiteral("Dark"), ThemePreference::Auto },
        { QStringLiteral("auto"), ThemePreference::Auto },
        { QStringLiteral("sepia"), ThemePreference::Auto },
        { QString(), ThemePreference::Auto },
    };
    for (const auto &[stored, expected] : cases)
        EXPECT_EQ(themePreferenceFromStoredValue(stored), expected)
            << stored.value_or("<none>").toStdString();
}

TEST(ThemeState, ApplyingTheSamePreferenceTwiceChangesNothing)
{
    ThemeState state(nullptr);
    QSignalSpy preference(&state, &ThemeState::preferenceChanged);
    QSignalSpy appearance(&state, &ThemeState::appearanceChanged);

    state.applyThemePreference(ThemePreference::Auto);
    EXPECT_EQ(preference.count(), 0);

    state.applyThemePreference(ThemePreference::Dark);
    state.applyThemePreference(ThemePreference::Dark);
    EXPECT_EQ(preference.count(), 1);
    EXPECT_EQ(appearance.count(), 1);
    EXPECT_TRUE(state.isDark());

    state.applyThemePreference(ThemePreference::Light);
    EXPECT_FALSE(state.isDark());
    EXPECT_EQ(preference.count(), 2);
}

TEST(ThemeState, WithoutAPortalAutoFollowsThePaletteAndAnimationsStayOn)
{
    ThemeState state(nullptr);
    EXPECT_EQ(state.preference(), ThemePreference::Auto);
    const QPalette palette = QGuiApplication::palette();
    const bool paletteDark = palette.color(QPalette::Window).lightness()
        < palette.color(QPalette::WindowText).lightness();
    EXPECT_EQ(state.isDark(), paletteDark);
    EXPECT_FALSE(state.reduceMotion());
}

TEST(ThemeState, StartUpAppliesTheStoredPreference)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    defaults.setValue(QLatin1String(themePreferenceKey), QStringLiteral("dark"));

    prepareDesignSystem(defaults);
    EXPECT_EQ(ThemeState::shared()->preference(), ThemePreference::Dark);
    EXPECT_TRUE(ThemeState::shared()->isDark());

    defaults.setValue(QLatin1String(themePreferenceKey), QStringLiteral("Dark"));
    prepareDesignSystem(defaults);
    EXPECT_EQ(ThemeState::shared()->preference(), ThemePreference::Auto);
    EXPECT_EQ(defaults.string(QLatin1String(themePreferenceKey)), QStringLiteral("Dark"))
        << "an unrecognised value stays stored until the user chooses again";
}

// A stand-in for the desktop portal's Settings interface on a private bus of its own.
class PortalSettings : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit PortalSettings(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

    QVariantMap values;
    QDBusConnection *connection = nullptr;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key, const QDBusMessage &message)
    {
        const QString name = nameSpace + QLatin1Char('/') + key;
        if (!values.contains(name)) {
            message.setDelayedReply(true);
            connection->send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), name));
            return {};
        }
        return QDBusVariant(values.value(name));
    }

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

class PortalBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       { QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address") });
        // The address comes as one line once the daemon listens, which a loaded machine may
        // take a while for.
        QDeadlineTimer deadline(30000);
        const bool started = m_daemon.waitForStarted(30000);
        while (started && !m_daemon.canReadLine() && m_daemon.state() == QProcess::Running
               && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        VESKO_REQUIRE_COMPONENT(m_daemon.canReadLine(), "dbus-daemon");
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("portal-service")));
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("portal-client")));
        ASSERT_TRUE(m_service->isConnected());
        ASSERT_TRUE(m_client->isConnected());
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    PortalSettings *publishPortal(const QVariantMap &values)
    {
        auto *adaptor = new PortalSettings(&m_portalObject);
        adaptor->values = values;
        adaptor->connection = m_service.get();
        EXPECT_TRUE(m_service->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                              &m_portalObject));
        EXPECT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        return adaptor;
    }

    void emitChange(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        m_service->send(signal);
    }

    QProcess m_daemon;
    QObject m_portalObject;
    std::unique_ptr<QDBusConnection> m_service;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(PortalBus, AutoFollowsTheDesktopColourSchemeAndItsChanges)
{
    publishPortal(
        { { QStringLiteral("org.freedesktop.appearance/color-scheme"), QVariant(uint(1)) },
          { QStringLiteral("org.gnome.desktop.interface/enable-animations"), QVariant(false) } });
    DesktopSettings settings(*m_client);
    ThemeState state(&settings);
    QSignalSpy appearance(&state, &ThemeState::appearanceChanged);
    settings.start();

    EXPECT_TRUE(QTest::qWaitFor([&] { return state.isDark() && state.reduceMotion(); }, 30000));
    // Reduce motion stills what moves; a fade of opacity alone keeps its length.
    const Theme theme(&state);
    EXPECT_EQ(theme.motion(180), 0);
    EXPECT_EQ(theme.fade(180), 180);

    emitChange(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
               QVariant(uint(2)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state.isDark(); }, 30000));

    // A forced appearance does not move with the desktop.
    state.applyThemePreference(ThemePreference::Dark);
    emitChange(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
               QVariant(uint(2)));
    emitChange(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
               QVariant(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state.reduceMotion(); }, 30000));
    EXPECT_TRUE(state.isDark());
}

TEST_F(PortalBus, NoPreferenceFallsBackToThePalette)
{
    publishPortal(
        { { QStringLiteral("org.freedesktop.appearance/color-scheme"), QVariant(uint(0)) } });
    DesktopSettings settings(*m_client);
    ThemeState state(&settings);
    settings.start();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return settings.colorScheme() == DesktopSettings::ColorScheme::noPreference; },
        30000));
    ThemeState paletteOnly(nullptr);
    EXPECT_EQ(state.isDark(), paletteOnly.isDark());
    EXPECT_FALSE(state.reduceMotion()) << "an unreadable setting keeps animations on";
}

TEST_F(PortalBus, AMissingPortalLeavesEverythingUnknown)
{
    DesktopSettings settings(*m_client);
    settings.start();
    QTest::qWait(200);
    EXPECT_FALSE(settings.colorScheme().has_value());
    EXPECT_FALSE(settings.enableAnimations().has_value());
}

#include "theme_preference_tests.moc"
