#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace vesko {

// The desktop's appearance settings, read from the xdg-desktop-portal Settings interface and
// followed as they change. Where no portal answers, both stay unknown and callers fall back.
class DesktopSettings : public QObject
{
    Q_OBJECT
public:
    enum class ColorScheme { noPreference, preferDark, preferLight };

    explicit DesktopSettings(const QDBusConnection &bus, QObject *parent = nullptr);

    // Sends the first reads (asynchronously, start-up never waits on the bus) and subscribes to
    // changes.
    void start();

    std::optional<ColorScheme> colorScheme() const { return m_colorScheme; }
    std::optional<bool> enableAnimations() const { return m_enableAnimations; }

    static ColorScheme colorSchemeFromPortalValue(uint value);

Q_SIGNALS:
    void colorSchemeChanged();
    void enableAnimationsChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &nameSpace, const QString &key);
    void apply(const QString &nameSpace, const QString &key, const QVariant &value);

    QDBusConnection m_bus;
    std::optional<ColorScheme> m_colorScheme;
    std::optional<bool> m_enableAnimations;
};

} // namespace vesko
