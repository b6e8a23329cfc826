#include "design/icon_paths.h"
#include "design/theme_state.h"
#include "design/vesko_icon.h"
#include "design/vesko_logo.h"
#include "design/vesko_wordmark.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace vesko;

namespace {

int cubicCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).type == QPainterPath::CurveToElement;
    return count;
}

bool samePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const auto ea = a.elementAt(i), eb = b.elementAt(i);
        if (ea.type != eb.type || QLineF(QPointF(ea), QPointF(eb)).length() > 1e-9)
            return false;
    }
    return true;
}

} // namespace

TEST(VeskoIconName, EveryCaseRoundTripsThroughItsRawValue)
{
    const auto names = allVeskoIconNames();
    ASSERT_EQ(names.size(), 81u);
    EXPECT_EQ(rawValue(names.front()), "search");
    EXPECT_EQ(rawValue(names.back()), "photo");
    EXPECT_EQ(rawValue(VeskoIconName::luSettings), "luSettings");
    for (const VeskoIconName name : names)
        EXPECT_EQ(veskoIconNameFromRawValue(rawValue(name)), name);
    EXPECT_EQ(veskoIconNameFromRawValue(u"luX"), VeskoIconName::luX);
    for (const char16_t *other : { u"X", u"", u"Search", u"lux", u"chevron-down" })
        EXPECT_FALSE(veskoIconNameFromRawValue(other).has_value());
}

TEST(VeskoIconName, OnlyTheFiveSolidIconsAreFilled)
{
    int solid = 0;
    for (const VeskoIconName name : allVeskoIconNames())
        solid += isSolidIcon(name);
    EXPECT_EQ(solid, 5);
    for (const VeskoIconName name :
         { VeskoIconName::play, VeskoIconName::pause, VeskoIconName::pauseBars,
           VeskoIconName::notesBars, VeskoIconName::squareFilled })
        EXPECT_TRUE(isSolidIcon(name));
}

TEST(IconPaths, EveryOutlineLiesOnTheGridBetween1And23)
{
    for (const VeskoIconName name : allVeskoIconNames()) {
        const QPainterPath path = iconPath(name);
        ASSERT_GT(path.elementCount(), 1) << rawValue(name).toStdString();
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPointF p = path.elementAt(i);
            EXPECT_TRUE(p.x() >= 1 - 1e-6 && p.x() <= 23 + 1e-6 && p.y() >= 1 - 1e-6
                        && p.y() <= 23 + 1e-6)
                << rawValue(name).toStdString() << " point " << i << " at " << p.x() << ","
                << p.y();
        }
    }
}

TEST(IconPaths, TwinDrawingsAreIdenticalWhereTheyShouldBe)
{
    EXPECT_TRUE(samePath(iconPath(VeskoIconName::x), iconPath(VeskoIconName::luX)));
    EXPECT_TRUE(samePath(iconPath(VeskoIconName::check), iconPath(VeskoIconName::luCheck)));
    EXPECT_TRUE(samePath(iconPath(VeskoIconName::moreHorizontal), iconPath(VeskoIconName::moreLu)));
    EXPECT_FALSE(samePath(iconPath(VeskoIconName::search), iconPath(VeskoIconName::luSearch)));
    EXPECT_FALSE(samePath(iconPath(VeskoIconName::trash), iconPath(VeskoIconName::luTrash)));
}

TEST(IconPaths, PlainOutlinesMatchTheirTable)
{
    const QPainterPath check = iconPath(VeskoIconName::check);
    ASSERT_EQ(check.elementCount(), 3);
    EXPECT_EQ(QPointF(check.elementAt(0)), QPointF(20, 6));
    EXPECT_EQ(QPointF(check.elementAt(1)), QPointF(9, 17));
    EXPECT_EQ(QPointF(check.elementAt(2)), QPointF(4, 12));

    const QPainterPath search = iconPath(VeskoIconName::search);
    EXPECT_EQ(search.boundingRect(), QRectF(3, 3, 18, 18));
    EXPECT_EQ(QPointF(search.elementAt(search.elementCount() - 1)), QPointF(16.65, 16.65));

    const QPainterPath play = iconPath(VeskoIconName::play);
    EXPECT_EQ(play.boundingRect(), QRectF(6, 4, 14, 16));
    EXPECT_EQ(iconPath(VeskoIconName::notesBars).boundingRect(), QRectF(3, 6, 18, 12));
}

TEST(IconPaths, ArcsAreCubicRunsOfAtMost30Degrees)
{
    // The first corner of the copy icon: a quarter circle of radius 2 about (4, 13).
    const QPainterPath copy = iconPath(VeskoIconName::copy);
    int corner = -1;
    for (int i = 0; i < copy.elementCount(); ++i) {
        if (copy.elementAt(i).type == QPainterPath::CurveToElement
            && std::abs(copy.elementAt(i).x - 3.649) < 1e-3) {
            corner = i;
            break;
        }
    }
    ASSERT_GE(corner, 0);
    EXPECT_NEAR(copy.elementAt(corner).y, 15, 1e-3);
    EXPECT_NEAR(copy.elementAt(corner + 1).x, 3.304, 1e-3);
    EXPECT_NEAR(copy.elementAt(corner + 1).y, 14.908, 1e-3);
    EXPECT_NEAR(copy.elementAt(corner + 2).x, 3, 1e-3);
    EXPECT_NEAR(copy.elementAt(corner + 2).y, 14.732, 1e-3);

    // The gear is one run of sixty segments, then its centre circle.
    EXPECT_EQ(cubicCount(iconPath(VeskoIconName::luSettings)), 60 + 4);
    const QPainterPath gear = iconPath(VeskoIconName::luSettings);
    EXPECT_NEAR(gear.elementAt(0).x, 9.671, 1e-9);
    EXPECT_NEAR(gear.elementAt(0).y, 4.136, 1e-9);

    // The loader turns 288° from the rightmost point: ten segments.
    const QPainterPath loader = iconPath(VeskoIconName::loader);
    EXPECT_EQ(cubicCount(loader), 10);
    EXPECT_NEAR(loader.currentPosition().x(), 14.781, 1e-3);
    EXPECT_NEAR(loader.currentPosition().y(), 3.440, 1e-3);
}

TEST(IconPaths, ThumbsDownIsThumbsUpTurnedHalfRound)
{
    const QPainterPath up = iconPath(VeskoIconName::thumbsUp);
    const QPainterPath down = iconPath(VeskoIconName::thumbsDown);
    ASSERT_EQ(up.elementCount(), down.elementCount());
    for (int i = 0; i < up.elementCount(); ++i) {
        EXPECT_NEAR(down.elementAt(i).x, 24 - up.elementAt(i).x, 1e-9);
        EXPECT_NEAR(down.elementAt(i).y, 24 - up.elementAt(i).y, 1e-9);
    }
    EXPECT_EQ(QPointF(down.elementAt(0)), QPointF(17, 14));
}

TEST(IconShape, AWideRectangleDrawsAtItsHeightsScaleAnchoredLeft)
{
    const QPainterPath fitted = iconShapePath(VeskoIconName::plus, QRectF(0, 0, 48, 24));
    EXPECT_EQ(fitted.boundingRect(), iconPath(VeskoIconName::plus).boundingRect());
    const QPainterPath moved = iconShapePath(VeskoIconName::plus, QRectF(10, 20, 12, 12));
    EXPECT_EQ(moved.boundingRect(), QRectF(12.5, 22.5, 7, 7));
}

TEST(VeskoIcon, StrokeWidthFollowsTheGrid)
{
    EXPECT_DOUBLE_EQ(iconStrokeWidth(24, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(iconStrokeWidth(12, 1.5), 0.75);
    EXPECT_NEAR(iconStrokeWidth(16, 2), 1.3333, 1e-4);

    VeskoIcon icon;
    icon.setName(QStringLiteral("play"));
    icon.setSize(24);
    icon.setLineWidth(5);
    EXPECT_TRUE(icon.valid());
    EXPECT_EQ(icon.strokeWidth(), 0) << "solid icons are filled, whatever the line width";
    icon.setName(QStringLiteral("nothing"));
    EXPECT_FALSE(icon.valid());
}

TEST(VeskoIcon, PaintsInItsColourInsideItsSquare)
{
    VeskoIcon icon;
    icon.setName(QStringLiteral("squareFilled"));
    icon.setSize(24);
    icon.setWidth(24);
    icon.setHeight(24);
    icon.setColor(Qt::red);
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
}

TEST(VeskoLogo, CornerAndBorderFollowTheSize)
{
    VeskoLogo logo;
    logo.setSize(48);
    EXPECT_DOUBLE_EQ(logo.effectiveCornerRadius(), 10.125);
    EXPECT_DOUBLE_EQ(logo.borderWidth(), 1);
    logo.setSize(16);
    EXPECT_DOUBLE_EQ(logo.effectiveCornerRadius(), 3.375);
    EXPECT_DOUBLE_EQ(logo.borderWidth(), 0.5);
    logo.setCornerRadius(6);
    EXPECT_DOUBLE_EQ(logo.effectiveCornerRadius(), 6);
}

TEST(VeskoLogo, MatchingLooksFollowTheAppearanceTheDarkOneOnlyItsBorder)
{
    ThemeState *state = ThemeState::shared();
    VeskoLogo matching;
    VeskoLogo dark;
    dark.setVariant(VeskoLogo::Variant::Dark);

    state->applyThemePreference(ThemePreference::Light);
    EXPECT_EQ(matching.backgroundColor(), QColor(242, 242, 238));
    EXPECT_EQ(matching.letterColor(), QColor(20, 20, 20));
    EXPECT_EQ(matching.borderColor().alpha(), qRound(0.08 * 255));
    EXPECT_EQ(dark.backgroundColor(), QColor(14, 15, 17));
    EXPECT_EQ(dark.letterColor(), QColor(237, 237, 237));
    EXPECT_EQ(dark.borderColor().alpha(), 0);

    state->applyThemePreference(ThemePreference::Dark);
    EXPECT_EQ(matching.backgroundColor(), QColor(14, 15, 17));
    EXPECT_EQ(matching.letterColor(), QColor(237, 237, 237));
    EXPECT_EQ(matching.borderColor().rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(matching.borderColor().alpha(), qRound(0.12 * 255));
    EXPECT_EQ(dark.backgroundColor(), QColor(14, 15, 17));
    EXPECT_EQ(dark.borderColor().rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(dark.borderColor().alpha(), qRound(0.14 * 255));
    state->applyThemePreference(ThemePreference::Auto);
}

TEST(Wordmark, LettersKeepToTheirCellsAndStrokes)
{
    const QList<QRectF> rects = wordmarkRects();
    ASSERT_FALSE(rects.isEmpty());
    for (const QRectF &r : rects) {
        const int cell = int(r.left() / 13);
        EXPECT_GE(r.left(), cell * 13.0);
        EXPECT_LE(r.right(), cell * 13.0 + 10) << "letters leave 3-unit gaps";
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.bottom(), 14);
        EXPECT_TRUE(qFuzzyCompare(r.width(), 3) || qFuzzyCompare(r.height(), 3))
            << "strokes are 3 units thick";
    }
    // Outer corners of the E, S and O are notched.
    for (const int cell : { 1, 2, 4 }) {
        for (const QRectF &r : rects) {
            if (int(r.left() / 13) == cell)
                EXPECT_FALSE(r.contains(QPointF(cell * 13 + 1, 1)));
        }
    }
}

TEST(Wordmark, FitsCentredInItsRectangle)
{
    const QRectF bounds = veskoWordmarkPath(QRectF(0, 0, 124, 14)).boundingRect();
    EXPECT_DOUBLE_EQ(bounds.left(), 31);
    EXPECT_DOUBLE_EQ(bounds.right(), 93);
    EXPECT_DOUBLE_EQ(bounds.height(), 14);

    VeskoWordmarkShape shape;
    shape.setHeight(14);
    EXPECT_DOUBLE_EQ(shape.implicitWidth(), 62);
    shape.setHeight(28);
    EXPECT_DOUBLE_EQ(shape.implicitWidth(), 124);
}
