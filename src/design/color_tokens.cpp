#include "design/color_tokens.h"

#include <QHash>

#include <algorithm>

namespace vesko {

namespace {

constexpr Rgba bytes(int red, int green, int blue, double alpha = 1)
{
    return { red / 255.0, green / 255.0, blue / 255.0, alpha };
}

constexpr Rgba hexRgba(std::uint32_t hex, double alpha)
{
    return bytes(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF), alpha);
}

constexpr DynamicColor hexPair(std::uint32_t light, std::uint32_t dark, double alpha)
{
    return { hexRgba(light, alpha), hexRgba(dark, alpha) };
}

// The sign-in palette was picked by eye in decimal channels for light and as bytes for dark.
constexpr DynamicColor signInPair(double red, double green, double blue, std::uint32_t dark)
{
    return { { red, green, blue, 1 }, hexRgba(dark, 1) };
}

constexpr DynamicColor fixedColor(Rgba colour)
{
    return { colour, colour };
}
constexpr DynamicColor rgbBytes(int red, int green, int blue)
{
    return fixedColor(bytes(red, green, blue));
}
constexpr DynamicColor greyLevel(double white, double alpha)
{
    return fixedColor({ white, white, white, alpha });
}
constexpr DynamicColor whitePair(double lightAlpha, double darkAlpha)
{
    return { { 1, 1, 1, lightAlpha }, { 1, 1, 1, darkAlpha } };
}

struct TokenEntry
{
    const char *name;
    DynamicColor colour;
};

constexpr TokenEntry tokenTable[] = {
#include "color_token_table.inc"
};

static_assert(std::size(tokenTable) == colorTokenCount, "every token has one entry");

} // namespace

QColor Rgba::toColor() const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor DynamicColor::resolve(Appearance appearance) const
{
    return (appearance == Appearance::dark ? dark : light).toColor();
}

const DynamicColor &colorToken(ColorToken token)
{
    return tokenTable[static_cast<int>(token)].colour;
}

QString colorTokenName(ColorToken token)
{
    return QString::fromLatin1(tokenTable[static_cast<int>(token)].name);
}

std::optional<ColorToken> colorTokenFromName(QStringView name)
{
    static const QHash<QString, ColorToken> byName = [] {
        QHash<QString, ColorToken> names;
        for (int i = 0; i < colorTokenCount; ++i)
            names.insert(QString::fromLatin1(tokenTable[i].name), static_cast<ColorToken>(i));
        return names;
    }();
    const auto found = byName.constFind(name.toString());
    if (found == byName.constEnd())
        return std::nullopt;
    return *found;
}

Rgba hexColor(std::uint32_t hex, double alpha)
{
    return hexRgba(hex, alpha);
}

DynamicColor dynamicHexColor(std::uint32_t lightHex, std::uint32_t darkHex, double alpha)
{
    return hexPair(lightHex, darkHex, alpha);
}

DynamicColor borderTint(std::uint32_t hex, double alpha)
{
    return { hexRgba(hex, alpha), { 1, 1, 1, std::min(alpha * 1.15, 1.0) } };
}

DynamicColor shadowTint(std::uint32_t hex, double alpha)
{
    return { hexRgba(hex, alpha), { 0, 0, 0, std::min(alpha * 2.2, 1.0) } };
}

DynamicColor overlayTint(std::uint32_t hex, double alpha)
{
    return { hexRgba(hex, alpha), { 0, 0, 0, std::min(alpha + 0.22, 1.0) } };
}

DynamicColor veilTint(double alpha)
{
    return { { 1, 1, 1, alpha }, { 0, 0, 0, alpha } };
}

DynamicColor greyColor(double white, double alpha)
{
    return greyLevel(white, alpha);
}

DynamicColor rgbColor(double red, double green, double blue)
{
    return fixedColor({ red, green, blue, 1 });
}

bool isDarkAppearance(std::optional<Appearance> appearance)
{
    return appearance == Appearance::dark;
}

} // namespace vesko
