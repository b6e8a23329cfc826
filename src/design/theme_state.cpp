/*
 * Combines the user's preference, the desktop settings and the application palette into two flags,
 * dark and reduced motion. Each input ends in recompute(), which works out both flags afresh and
 * signals just those that changed. Colour lookups elsewhere read the result through the one shared
 * instance.
 */
#include "design/theme_state.h"

#include "design/desktop_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace vesko {

ThemeState *ThemeState::shared()
{
    static ThemeState *state = [] {
        // Both objects are parented to qApp, so the application must exist before the first call.
        auto *settings = new DesktopSettings(QDBusConnection::sessionBus(), qApp);
        auto *created = new ThemeState(settings, qApp);
        // Started last, once the state's constructor has connected, so changes signalled from here
        // on reach recompute().
        settings->start();
        return created;
    }();
    return state;
}

ThemeState::ThemeState(DesktopSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    if (m_settings) {
        connect(m_settings, &DesktopSettings::colorSchemeChanged, this, &ThemeState::recompute);
        connect(m_settings, &DesktopSettings::enableAnimationsChanged, this,
                &ThemeState::recompute);
    }
    // The palette is the last word on "auto" when the desktop states no scheme.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    recompute();
}

void ThemeState::applyThemePreference(ThemePreference preference)
{
    if (m_preference == preference)
        return;
    m_preference = preference;
    // Listeners to this signal still read the old isDark(), as recompute() runs after it.
    Q_EMIT preferenceChanged();
    recompute();
}

bool ThemeState::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, hence the check on
    // the watched one.
    if (event->type() == QEvent::ApplicationPaletteChange
        && watched == QCoreApplication::instance())
        recompute();
    return QObject::eventFilter(watched, event);
}

bool ThemeState::paletteIsDark() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // A window lightness of 40 under text of 220 is dark; equal values count as light.
    return palette.color(QPalette::Window).lightness()
        < palette.color(QPalette::WindowText).lightness();
}

void ThemeState::recompute()
{
    bool dark = false;
    switch (m_preference) {
    case ThemePreference::Light:
        dark = false;
        break;
    case ThemePreference::Dark:
        dark = true;
        break;
    case ThemePreference::Auto: {
        const auto scheme = m_settings ? m_settings->colorScheme() : std::nullopt;
        if (scheme == DesktopSettings::ColorScheme::preferDark)
            dark = true;
        else if (scheme == DesktopSettings::ColorScheme::preferLight)
            dark = false;
        else
            dark = paletteIsDark();
        break;
    }
    }
    const bool reduceMotion = m_settings && m_settings->enableAnimations().has_value()
        && !*m_settings->enableAnimations();

    if (dark != m_dark) {
        // Stored before the signal so that handlers read the new value. Going from Auto to Dark on
        // a dark desktop signals nothing here.
        m_dark = dark;
        Q_EMIT appearanceChanged();
    }
    if (reduceMotion != m_reduceMotion) {
        m_reduceMotion = reduceMotion;
        Q_EMIT reduceMotionChanged();
    }
}

} // namespace vesko
