#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace vesko {

// The user's choice of appearance, stored under "vesko.themePreference" as its raw value.
enum class ThemePreference { Auto, Light, Dark };

inline constexpr std::array<ThemePreference, 3> allThemePreferences { ThemePreference::Auto,
                                                                      ThemePreference::Light,
                                                                      ThemePreference::Dark };

inline constexpr const char *themePreferenceKey = "vesko.themePreference";

QString rawValue(ThemePreference preference);
// Exact, case-sensitive: "auto", "light" or "dark"; anything else is no value.
std::optional<ThemePreference> themePreferenceFromRawValue(QStringView raw);
// What a stored string means: "light" and "dark" are themselves, anything else (nothing stored,
// another word, another letter case) follows the desktop.
ThemePreference themePreferenceFromStoredValue(const std::optional<QString> &stored);

// Sets the appearance every colour token resolves against; nothing happens (and nothing is
// re-coloured) when the preference already is the one asked for.
void applyThemePreference(ThemePreference preference);

class UserDefaults;
// The start-up steps of the design system, run once before any window exists: registers the
// bundled fonts, then applies the stored theme preference.
void prepareDesignSystem(UserDefaults &defaults);

} // namespace vesko
