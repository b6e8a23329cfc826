/*
 * Maps the appearance choice to its stored word and back, and passes it to the shared ThemeState.
 * At start-up the stored string is read from UserDefaults, reduced to a preference and applied.
 * The exact parser compares against rawValue, so those two stay in step, while the lenient one
 * spells out its own words.
 */
#include "design/theme_preference.h"

#include "design/font_cache.h"
#include "design/theme_state.h"
#include "platform/user_defaults.h"

namespace vesko {

QString rawValue(ThemePreference preference)
{
    switch (preference) {
    case ThemePreference::Auto:
        return QStringLiteral("auto");
    case ThemePreference::Light:
        return QStringLiteral("light");
    case ThemePreference::Dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("auto");
}

std::optional<ThemePreference> themePreferenceFromRawValue(QStringView raw)
{
    for (const ThemePreference preference : allThemePreferences) {
        if (raw == rawValue(preference))
            return preference;
    }
    return std::nullopt;
}

ThemePreference themePreferenceFromStoredValue(const std::optional<QString> &stored)
{
    if (stored == QStringLiteral("light"))
        return ThemePreference::Light;
    if (stored == QStringLiteral("dark"))
        return ThemePreference::Dark;
    return ThemePreference::Auto;
}

void applyThemePreference(ThemePreference preference)
{
    ThemeState::shared()->applyThemePreference(preference);
}

void prepareDesignSystem(UserDefaults &defaults)
{
    registerBundledFonts();
    applyThemePreference(
        themePreferenceFromStoredValue(defaults.optionalString(QLatin1String(themePreferenceKey))));
}

} // namespace vesko
