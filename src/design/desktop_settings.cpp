#include "design/desktop_settings.h"

#include "platform/logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcDesktopSettings, "DesktopSettings")

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Older portals wrap the value of Read in a second variant.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopSettings::DesktopSettings(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

DesktopSettings::ColorScheme DesktopSettings::colorSchemeFromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return ColorScheme::preferDark;
    case 2:
        return ColorScheme::preferLight;
    default:
        return ColorScheme::noPreference;
    }
}

void DesktopSettings::start()
{
    qRegisterMetaType<QDBusVariant>();
    if (!m_bus.isConnected()) {
        qCInfo(lcDesktopSettings) << "no session bus; appearance follows the palette";
        return;
    }
    const bool subscribed = m_bus.connect(portalService, portalPath, settingsInterface,
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!subscribed)
        qCWarning(lcDesktopSettings)
            << "could not follow portal changes:" << m_bus.lastError().message();
    read(appearanceNamespace, colorSchemeKey);
    read(interfaceNamespace, animationsKey);
}

void DesktopSettings::read(const QString &nameSpace, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << nameSpace << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, nameSpace, key](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    qCDebug(lcDesktopSettings)
                        << "portal has no" << key << ":" << reply.errorName();
                    return;
                }
                apply(nameSpace, key, unwrap(reply.arguments().constFirst()));
            });
}

void DesktopSettings::onSettingChanged(const QString &nameSpace, const QString &key,
                                       const QDBusVariant &value)
{
    apply(nameSpace, key, unwrap(value.variant()));
}

void DesktopSettings::apply(const QString &nameSpace, const QString &key, const QVariant &value)
{
    if (nameSpace == appearanceNamespace && key == colorSchemeKey) {
        bool ok = false;
        const uint raw = value.toUInt(&ok);
        if (!ok)
            return;
        const ColorScheme scheme = colorSchemeFromPortalValue(raw);
        if (m_colorScheme == scheme)
            return;
        m_colorScheme = scheme;
        Q_EMIT colorSchemeChanged();
    } else if (nameSpace == interfaceNamespace && key == animationsKey) {
        if (value.typeId() != QMetaType::Bool)
            return;
        const bool enabled = value.toBool();
        if (m_enableAnimations == enabled)
            return;
        m_enableAnimations = enabled;
        Q_EMIT enableAnimationsChanged();
    }
}

} // namespace vesko
