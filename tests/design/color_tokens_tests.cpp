#include "design/color_tokens.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace vesko;

namespace {

QColor hex(std::uint32_t value, double alpha = 1)
{
    QColor colour = QColor::fromRgb(QRgb(value));
    colour.setAlphaF(float(alpha));
    return colour;
}

// Compares in 8-bit channels, as a drawn colour would.
::testing::AssertionResult sameColor(const QColor &actual, const QColor &expected)
{
    const int da = std::abs(actual.alpha() - expected.alpha());
    if (actual.rgb() == expected.rgb() && da <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString()
                                         << " != " << expected.name(QColor::HexArgb).toStdString();
}

bool hasPair(std::uint32_t light, std::uint32_t dark)
{
    for (int i = 0; i < colorTokenCount; ++i) {
        const DynamicColor &token = colorToken(static_cast<ColorToken>(i));
        if (token.resolve(Appearance::light) == hex(light)
            && token.resolve(Appearance::dark) == hex(dark))
            return true;
    }
    return false;
}

} // namespace

TEST(ColorTokens, MainAndSignInPalettesHold110TokensPlusTheNamesLaterScreensGave)
{
    EXPECT_EQ(colorTokenCount, 110 + 15 + 9 + 7 + 5 + 1 + 2 + 3 + 23 + 2 + 5 + 24 + 19 + 1 + 2);
    QSet<QString> names;
    for (int i = 0; i < colorTokenCount; ++i)
        names.insert(colorTokenName(static_cast<ColorToken>(i)));
    EXPECT_EQ(names.size(), colorTokenCount);
}

TEST(ColorTokens, NamesRoundTrip)
{
    for (int i = 0; i < colorTokenCount; ++i) {
        const auto token = static_cast<ColorToken>(i);
        EXPECT_EQ(colorTokenFromName(colorTokenName(token)), token);
    }
    EXPECT_FALSE(colorTokenFromName(u"Paper").has_value());
    EXPECT_FALSE(colorTokenFromName(u"").has_value());
}

struct TokenCase
{
    ColorToken token;
    QColor light;
    QColor dark;
};

class TokenValues : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenValues, ResolveInBothAppearances)
{
    const TokenCase &c = GetParam();
    EXPECT_TRUE(sameColor(colorToken(c.token).resolve(Appearance::light), c.light))
        << colorTokenName(c.token).toStdString();
    EXPECT_TRUE(sameColor(colorToken(c.token).resolve(Appearance::dark), c.dark))
        << colorTokenName(c.token).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, TokenValues,
    ::testing::Values(
        // the sign-in palette: decimal channels in light, bytes in dark
        TokenCase { ColorToken::signInPaper, QColor::fromRgbF(0.941f, 0.933f, 0.902f),
                    hex(0x0F0F0E) },
        TokenCase { ColorToken::signInInk, QColor::fromRgbF(0.067f, 0.075f, 0.086f),
                    hex(0xEDEDEA) },
        TokenCase { ColorToken::signInAccent, QColor::fromRgbF(0.184f, 0.42f, 1), hex(0x4277FF) },
        TokenCase { ColorToken::signInSuccessSurface, QColor::fromRgbF(0.953f, 0.984f, 0.965f),
                    hex(0x0F2620) },
        // surfaces, lines, inks, scales, hues, danger
        TokenCase { ColorToken::paper, hex(0xF7F6F2), hex(0x111110) },
        TokenCase { ColorToken::paperDeep, hex(0xF0EEE6), hex(0x0F0F0E) },
        TokenCase { ColorToken::surfaceTop, hex(0xFFFFFF), hex(0x3B3B39) },
        TokenCase { ColorToken::shimmerEdge, hex(0xE5E7EB, 0.5), hex(0x262625, 0.5) },
        TokenCase { ColorToken::shimmerMid, hex(0xF3F4F6, 0.95), hex(0x2E2E2C, 0.95) },
        TokenCase { ColorToken::toolbarBorderHover, hex(0xC8C6BF), hex(0x4A4946) },
        TokenCase { ColorToken::railHover, hex(0xEEECE5), hex(0x262624) },
        TokenCase { ColorToken::inkAbsolute, hex(0x000000), hex(0xFFFFFF) },
        TokenCase { ColorToken::inkStoneSoft, hex(0x8C8A84), hex(0x85837E) },
        TokenCase { ColorToken::inkStoneMuted, hex(0x8E8C85), hex(0x85837E) },
        TokenCase { ColorToken::neutral900, hex(0x18181B), hex(0xE6E6E3) },
        TokenCase { ColorToken::neutral50, hex(0xFAFAFA), hex(0x1F1F1E) },
        TokenCase { ColorToken::gray700, hex(0x374151), hex(0xB4B4AF) },
        TokenCase { ColorToken::accentLight, hex(0x60A5FA), hex(0x7DB6FB) },
        TokenCase { ColorToken::amber, hex(0xD9933B), hex(0xE5A653) },
        TokenCase { ColorToken::dangerSoft, hex(0xDC2626), hex(0xF87171) },
        // fixed colours, the same in both appearances
        TokenCase { ColorToken::logoInk, QColor(14, 15, 17), QColor(14, 15, 17) },
        TokenCase { ColorToken::logoPaperWarm, QColor(242, 242, 238), QColor(242, 242, 238) },
        TokenCase { ColorToken::logoShade, QColor(0, 0, 0, 20), QColor(0, 0, 0, 20) },
        TokenCase { ColorToken::logoGlint, QColor(255, 255, 255, 31), QColor(255, 255, 255, 31) },
        TokenCase { ColorToken::white, QColor(255, 255, 255), QColor(255, 255, 255) },
        TokenCase { ColorToken::emeraldStatic, QColor(52, 211, 153), QColor(52, 211, 153) },
        // alpha pairs of white
        TokenCase { ColorToken::brandMarkEdge, QColor(255, 255, 255, 0),
                    QColor(255, 255, 255, 36) },
        TokenCase { ColorToken::toastEdge, QColor(255, 255, 255, 140), QColor(255, 255, 255, 20) },
        // the two colours that stood apart as window colours
        TokenCase { ColorToken::windowBackground, hex(0xF0EEE6), hex(0x0F0F0E) },
        TokenCase { ColorToken::shareLinkText, hex(0x27272A), hex(0xD2D2CE) },
        // names that later screens gave to pairs
        TokenCase { ColorToken::inkCode, hex(0x111316), hex(0xEDEDEA) },
        TokenCase { ColorToken::codeFill, hex(0xF4F4F5), hex(0x262625) },
        TokenCase { ColorToken::countBadgeSelected, hex(0xF4F4F5), hex(0x5C5C60) },
        // the colours the shell's views spelled out before they were tokens
        TokenCase { ColorToken::surfaceFrosted, hex(0xFFFFFF, 0.96), hex(0x232322, 0.96) },
        TokenCase { ColorToken::avatarBlueDeep, QColor(29, 78, 216), QColor(29, 78, 216) },
        TokenCase { ColorToken::avatarRoseDeep, QColor(225, 29, 72), QColor(225, 29, 72) },
        TokenCase { ColorToken::avatarHighlight, QColor(255, 255, 255, 64),
                    QColor(255, 255, 255, 64) }));

TEST(ColorTokens, EveryPairLaterScreensNameIsAToken)
{
    const std::pair<std::uint32_t, std::uint32_t> pairs[]
        = { { 0x000000, 0xFFFFFF }, { 0x09090B, 0xF5F5F3 }, { 0x0D9488, 0x2DBDAA },
            { 0x10B981, 0x34D399 }, { 0x111316, 0xEDEDEA }, { 0x16A34A, 0x4ADE80 },
            { 0x18181B, 0xE6E6E3 }, { 0x1B7A70, 0x2A9D8F }, { 0x2557D6, 0x2F63EB },
            { 0x26262B, 0xD2D2CE }, { 0x27272A, 0xD2D2CE }, { 0x2F6BFF, 0x4277FF },
            { 0x333333, 0xD2D2CE }, { 0x3F3F46, 0xB4B4AF }, { 0x4F46E5, 0x8E8AFF },
            { 0x52525B, 0x9D9D98 }, { 0x64748B, 0x94A3B8 }, { 0x71717A, 0x8C8C87 },
            { 0x7F1D1D, 0xFCA5A5 }, { 0x84827D, 0x8F8D88 }, { 0x8C8A84, 0x85837E },
            { 0x8E8C85, 0x85837E }, { 0x9C9A93, 0x75736E }, { 0x9CA3AF, 0x6E6E6A },
            { 0xA1A1AA, 0x6E6E6A }, { 0xB4B0A6, 0x5E5C58 }, { 0xB91C1C, 0xCC3B40 },
            { 0xC4C3BE, 0x4A4946 }, { 0xC8C6BF, 0x4A4946 }, { 0xD4D2CB, 0x363533 },
            { 0xD4D4D8, 0x454542 }, { 0xDC2626, 0xE5484D }, { 0xDC2626, 0xF87171 },
            { 0xDCDAD3, 0x393836 }, { 0xDCDCDE, 0x3A3A38 }, { 0xE0DED7, 0x2E2E2C },
            { 0xE4E2DB, 0x2C2B29 }, { 0xE4E4E7, 0x333331 }, { 0xE4E4E7, 0x3A3A3C },
            { 0xE5E5E7, 0x2E2E2C }, { 0xE5E7EB, 0x2A2A28 }, { 0xE7E5DF, 0x2A2A28 },
            { 0xE8E6DF, 0x2A2A27 }, { 0xEAE8E3, 0x2B2B29 }, { 0xECFDF5, 0x0F2620 },
            { 0xEDF3FF, 0x16213A }, { 0xEEECE5, 0x262624 }, { 0xEF4444, 0xF87171 },
            { 0xF0EEE6, 0x0F0F0E }, { 0xF0EEE6, 0x1F1F1E }, { 0xF0EEE9, 0x232322 },
            { 0xF2F3F5, 0x222221 }, { 0xF4F3F0, 0x212120 }, { 0xF4F4F5, 0x262625 },
            { 0xF4F4F5, 0x2B2B2C }, { 0xF4F4F5, 0x5C5C60 }, { 0xF6F5F2, 0x2B2B29 },
            { 0xF6F6F7, 0x232322 }, { 0xF7F6F2, 0x111110 }, { 0xFAF9F6, 0x171716 },
            { 0xFAFAF9, 0x242423 }, { 0xFBFBFA, 0x1C1C1B }, { 0xFBFBFB, 0x151514 },
            { 0xFECACA, 0x4C1F22 }, { 0xFEE2E2, 0x3A1B1E }, { 0xFEF2F2, 0x2A1517 },
            { 0xFFFFFF, 0x111110 }, { 0xFFFFFF, 0x1A1A19 }, { 0xFFFFFF, 0x232322 },
            { 0xFFFFFF, 0x4A4A4D }, { 0x60A5FA, 0x7DB6FB }, { 0x94A3B8, 0x7D8BA0 },
            { 0xFAFAFA, 0x1F1F1E }, { 0xFFFFFF, 0x3B3B39 } };
    for (const auto &[light, dark] : pairs) {
        EXPECT_TRUE(hasPair(light, dark)) << std::hex << light << " / " << dark;
    }
}

TEST(ColorBuilders, DynamicHexColorTakesTheLow24BitsAsRedGreenBlue)
{
    const DynamicColor colour = dynamicHexColor(0xFF123456, 0xAB654321, 0.5);
    EXPECT_TRUE(sameColor(colour.resolve(Appearance::light), hex(0x123456, 0.5)));
    EXPECT_TRUE(sameColor(colour.resolve(Appearance::dark), hex(0x654321, 0.5)));
}

struct TintCase
{
    const char *builder;
    DynamicColor colour;
    QColor light;
    QColor dark;
};

class Tints : public ::testing::TestWithParam<TintCase>
{
};

TEST_P(Tints, DarkKeepsOnlyTheAlpha)
{
    const TintCase &c = GetParam();
    EXPECT_TRUE(sameColor(c.colour.resolve(Appearance::light), c.light)) << c.builder;
    EXPECT_TRUE(sameColor(c.colour.resolve(Appearance::dark), c.dark)) << c.builder;
}

INSTANTIATE_TEST_SUITE_P(
    DarkRule, Tints,
    ::testing::Values(
        TintCase { "border 0.06", borderTint(0x000000, 0.06), hex(0x000000, 0.06),
                   hex(0xFFFFFF, 0.069) },
        TintCase { "border of a colour", borderTint(0x18181B, 0.08), hex(0x18181B, 0.08),
                   hex(0xFFFFFF, 0.092) },
        TintCase { "border capped", borderTint(0x111316, 0.9), hex(0x111316, 0.9),
                   hex(0xFFFFFF, 1) },
        TintCase { "border zero", borderTint(0x123456, 0), hex(0x123456, 0), hex(0xFFFFFF, 0) },
        TintCase { "shadow 0.12", shadowTint(0x000000, 0.12), hex(0x000000, 0.12),
                   hex(0x000000, 0.264) },
        TintCase { "shadow of a colour", shadowTint(0x18181B, 0.25), hex(0x18181B, 0.25),
                   hex(0x000000, 0.55) },
        TintCase { "shadow capped", shadowTint(0x000000, 0.5), hex(0x000000, 0.5),
                   hex(0x000000, 1) },
        TintCase { "overlay 0.3", overlayTint(0x000000, 0.3), hex(0x000000, 0.3),
                   hex(0x000000, 0.52) },
        TintCase { "overlay of a colour", overlayTint(0xFF0000, 0.12), hex(0xFF0000, 0.12),
                   hex(0x000000, 0.34) },
        TintCase { "overlay capped", overlayTint(0x000000, 0.9), hex(0x000000, 0.9),
                   hex(0x000000, 1) },
        TintCase { "veil", veilTint(0.12), hex(0xFFFFFF, 0.12), hex(0x000000, 0.12) },
        TintCase { "grey", greyColor(0.5, 0.25), QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f),
                   QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f) },
        TintCase { "rgb", rgbColor(1, 0.5, 0), QColor::fromRgbF(1, 0.5f, 0),
                   QColor::fromRgbF(1, 0.5f, 0) }));

TEST(ColorBuilders, AnAbsentAppearanceIsLight)
{
    EXPECT_FALSE(isDarkAppearance(std::nullopt));
    EXPECT_FALSE(isDarkAppearance(Appearance::light));
    EXPECT_TRUE(isDarkAppearance(Appearance::dark));
}

TEST(ColorTokens, PaperDeepAndWindowBackgroundShareTheirValues)
{
    EXPECT_EQ(colorToken(ColorToken::paperDeep), colorToken(ColorToken::windowBackground));
    EXPECT_EQ(colorToken(ColorToken::inkStoneSoft).dark,
              colorToken(ColorToken::inkStoneMuted).dark);
    EXPECT_NE(colorToken(ColorToken::inkStoneSoft).light,
              colorToken(ColorToken::inkStoneMuted).light);
}
