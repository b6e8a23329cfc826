#include "design/font_cache.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QtConcurrent>

using namespace vesko;

TEST(FontCache, KeysWriteEveryNumberWithAFractionalPart)
{
    EXPECT_EQ(FontCache::appFontKey(QStringLiteral("Satoshi-Medium"), 13), "Satoshi-Medium|13.0");
    EXPECT_EQ(FontCache::appFontKey(QStringLiteral("Satoshi-Medium"), 12.5), "Satoshi-Medium|12.5");
    EXPECT_EQ(FontCache::appFontKey(QStringLiteral("Satoshi-Regular"), 14.08),
              "Satoshi-Regular|14.08");
    EXPECT_EQ(FontCache::variableFontKey(QStringLiteral("Inter-Regular"), 13, 550, 14.0),
              "Inter-Regular|13.0|550.0|14.0");
    EXPECT_EQ(FontCache::variableFontKey(QStringLiteral("PlusJakartaSans-Regular"), 13.5, 400,
                                         std::nullopt),
              "PlusJakartaSans-Regular|13.5|400.0|-1.0");
    EXPECT_EQ(FontCache::decimalText(0.1), "0.1");
    EXPECT_EQ(FontCache::decimalText(15.2), "15.2");
}

TEST(FontCache, WithAndWithoutAnOpticalSizeAreTwoEntries)
{
    const int before = FontCache::shared().count();
    variableFont(QStringLiteral("Inter-Regular"), 13, 550, 14.0);
    variableFont(QStringLiteral("Inter-Regular"), 13, 550, std::nullopt);
    variableFont(QStringLiteral("Inter-Regular"), 13, 550, 14.0);
    EXPECT_TRUE(FontCache::shared().contains(QStringLiteral("Inter-Regular|13.0|550.0|14.0")));
    EXPECT_TRUE(FontCache::shared().contains(QStringLiteral("Inter-Regular|13.0|550.0|-1.0")));
    EXPECT_LE(FontCache::shared().count(), before + 2);
}

TEST(FontCache, TheSameKeyGivesTheSameFont)
{
    const QFont first = appFont(QStringLiteral("Satoshi-Bold"), 14);
    const QFont second = appFont(QStringLiteral("Satoshi-Bold"), 14);
    EXPECT_TRUE(second.isCopyOf(first));
}

struct FaceCase
{
    const char *name;
    std::optional<double> weight; // none: a fixed face
    std::optional<double> opticalSize;
    const char *family;
    int cutWeight;
};

class BundledFaces : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P(BundledFaces, ResolveToARegisteredStaticInstance)
{
    const FaceCase &c = GetParam();
    const QFont font = c.weight
        ? variableFont(QString::fromLatin1(c.name), 13, *c.weight, c.opticalSize)
        : appFont(QString::fromLatin1(c.name), 13);
    EXPECT_EQ(font.family(), QString::fromLatin1(c.family));
    EXPECT_EQ(font.weight(), c.cutWeight);

    const QFontInfo drawn(font);
    EXPECT_EQ(drawn.family(), QString::fromLatin1(c.family)) << "not registered: " << c.family;
    EXPECT_NEAR(drawn.weight(), c.cutWeight, 10);
    EXPECT_NEAR(drawn.pixelSize(), 13, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, BundledFaces,
    ::testing::Values(
        FaceCase { "Satoshi-Regular", {}, {}, "DM Sans 14pt", 400 },
        FaceCase { "Satoshi-Medium", {}, {}, "DM Sans 14pt", 500 },
        FaceCase { "Satoshi-Bold", {}, {}, "DM Sans 14pt", 700 },
        FaceCase { "SpaceMono-Regular", {}, {}, "Space Mono", 400 },
        FaceCase { "Inter-Regular", 400, 14.0, "Inter 14pt", 400 },
        FaceCase { "Inter-Regular", 450, 14.0, "Inter 14pt", 450 },
        FaceCase { "Inter-Regular", 480, 14.0, "Inter 14pt", 480 },
        FaceCase { "Inter-Regular", 550, std::nullopt, "Inter 14pt", 550 },
        FaceCase { "Inter-Regular", 640, 14.5, "Inter 14pt", 650 },
        FaceCase { "Inter-Regular", 600, 15.5, "Inter 16pt", 600 },
        FaceCase { "Inter-Regular", 600, 26.0, "Inter 26pt", 600 },
        FaceCase { "PlusJakartaSans-Regular", 650, std::nullopt, "Plus Jakarta Sans", 650 },
        FaceCase { "PlusJakartaSans-Regular", 620, std::nullopt, "Plus Jakarta Sans", 620 },
        FaceCase { "PlusJakartaSans-Regular", 640, std::nullopt, "Plus Jakarta Sans", 640 },
        FaceCase { "Newsreader16pt-Regular", 400, 16.0, "Newsreader 16pt", 400 }));

TEST(FontCache, AnUnknownFaceIsPassedOnAsNamed)
{
    const QFont font = appFont(QStringLiteral("NoSuchFace-Regular"), 12);
    EXPECT_EQ(font.family(), "NoSuchFace-Regular");
    EXPECT_FALSE(resolveFixedFace(QStringLiteral("Inter-Regular")).has_value());
}

TEST(FontCache, ConcurrentRequestsAllGetAFont)
{
    registerBundledFonts();
    QList<int> sizes;
    for (int i = 0; i < 64; ++i)
        sizes.append(10 + i % 8);
    const QList<QString> families = QtConcurrent::blockingMapped(sizes, [](int size) {
        return variableFont(QStringLiteral("Inter-Regular"), size + 0.25, 500, 14.0).family();
    });
    for (const QString &family : families)
        EXPECT_EQ(family, "Inter 14pt");
    for (int size = 10; size < 18; ++size)
        EXPECT_TRUE(FontCache::shared().contains(
            FontCache::variableFontKey(QStringLiteral("Inter-Regular"), size + 0.25, 500, 14.0)));
}

TEST(FontWeight, ThresholdsAreStrict)
{
    const std::pair<double, QFont::Weight> cases[] = { { 100, QFont::Light },
                                                       { 349.9, QFont::Light },
                                                       { 350, QFont::Normal },
                                                       { 469.9, QFont::Normal },
                                                       { 470, QFont::Medium },
                                                       { 549.9, QFont::Medium },
                                                       { 550, QFont::DemiBold },
                                                       { 649.9, QFont::DemiBold },
                                                       { 650, QFont::Bold },
                                                       { 749.9, QFont::Bold },
                                                       { 750, QFont::ExtraBold },
                                                       { 900, QFont::ExtraBold },
                                                       { std::nan(""), QFont::ExtraBold } };
    for (const auto &[value, weight] : cases)
        EXPECT_EQ(fontWeight(value), weight) << value;
}

TEST(SatoshiFaceName, HeavierThanMediumIsBoldLighterIsRegular)
{
    const std::pair<QFont::Weight, const char *> cases[]
        = { { QFont::Thin, "Satoshi-Regular" },   { QFont::Light, "Satoshi-Regular" },
            { QFont::Normal, "Satoshi-Regular" }, { QFont::Medium, "Satoshi-Medium" },
            { QFont::DemiBold, "Satoshi-Bold" },  { QFont::Bold, "Satoshi-Bold" },
            { QFont::ExtraBold, "Satoshi-Bold" }, { QFont::Black, "Satoshi-Bold" } };
    for (const auto &[weight, name] : cases)
        EXPECT_EQ(satoshiFaceName(weight), name) << int(weight);
}
