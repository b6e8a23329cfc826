#pragma once

#include "design/color_tokens.h"
#include "design/theme_preference.h"

#include <QObject>
#include <QPointer>

namespace vesko {

class DesktopSettings;

// The appearance the whole application draws in, and whether it may animate. "auto" follows the
// desktop's colour scheme, falling back to the lightness of the palette; "light" and "dark" force
// it. Reduce motion is the desktop's "enable-animations" turned off; without a portal, animations
// stay on.
class ThemeState : public QObject
{
    Q_OBJECT
public:
    // The process-wide state, reading the desktop portal on the session bus.
    static ThemeState *shared();

    // A state over the given settings reader (not owned; may be null). Tests pass their own.
    explicit ThemeState(DesktopSettings *settings, QObject *parent = nullptr);

    ThemePreference preference() const { return m_preference; }
    void applyThemePreference(ThemePreference preference);

    Appearance appearance() const { return m_dark ? Appearance::dark : Appearance::light; }
    bool isDark() const { return m_dark; }
    bool reduceMotion() const { return m_reduceMotion; }

Q_SIGNALS:
    void preferenceChanged();
    void appearanceChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute();
    bool paletteIsDark() const;

    QPointer<DesktopSettings> m_settings;
    ThemePreference m_preference = ThemePreference::Auto;
    bool m_dark = false;
    bool m_reduceMotion = false;
};

} // namespace vesko
