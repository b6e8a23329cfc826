#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace vesko {

// The two looks every colour is drawn in. Anything that is not clearly dark resolves as light.
enum class Appearance { light, dark };

// One sRGB colour, channels and alpha in 0…1.
struct Rgba
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    QColor toColor() const;
    friend bool operator==(const Rgba &, const Rgba &) = default;
};

// A light/dark pair that resolves against the appearance it is drawn in; a fixed colour is a
// pair of two equal colours. Nothing is rebuilt when the appearance changes.
struct DynamicColor
{
    Rgba light;
    Rgba dark;

    QColor resolve(Appearance appearance) const;
    QColor resolve(bool dark) const { return resolve(dark ? Appearance::dark : Appearance::light); }
    friend bool operator==(const DynamicColor &, const DynamicColor &) = default;
};

// The named colours of the application: the sign-in palette, the main palette, and a few names
// that later screens gave to pairs of their own.
enum class ColorToken {
#include "color_token_names.inc"
    count
};

inline constexpr int colorTokenCount = static_cast<int>(ColorToken::count);

const DynamicColor &colorToken(ColorToken token);
QString colorTokenName(ColorToken token);
std::optional<ColorToken> colorTokenFromName(QStringView name);

// Only the low 24 bits of a hex value count: byte 2 is red, byte 1 green, byte 0 blue.
Rgba hexColor(std::uint32_t hex, double alpha = 1);

DynamicColor dynamicHexColor(std::uint32_t lightHex, std::uint32_t darkHex, double alpha);
// The three tints keep only the alpha in dark appearance: white for hairlines, a denser black
// for shadows, a deeper black for backdrops.
DynamicColor borderTint(std::uint32_t hex, double alpha);
DynamicColor shadowTint(std::uint32_t hex, double alpha);
DynamicColor overlayTint(std::uint32_t hex, double alpha);
DynamicColor veilTint(double alpha);
DynamicColor greyColor(double white, double alpha);
DynamicColor rgbColor(double red, double green, double blue);

// An absent appearance (nothing matched) draws light.
bool isDarkAppearance(std::optional<Appearance> appearance);

} // namespace vesko
