#include "design/google_mark.h"
#include "design/paper_grain.h"

#include <gtest/gtest.h>

using namespace vesko;

TEST(PaperGrain, TheFirstDotsSitWhereTheFormulaPutsThem)
{
    const QSizeF size(997, 991);
    const QList<QRectF> dots = PaperGrain::dots(size);
    ASSERT_EQ(dots.size(), 180);
    EXPECT_EQ(dots[0], QRectF(19, 43, 1.2, 1.2));
    EXPECT_EQ(dots[1], QRectF(92, 194, 0.7, 0.7));
    EXPECT_EQ(dots[2], QRectF(165, 345, 0.7, 0.7));
    EXPECT_EQ(dots[4].width(), 1.2);
    EXPECT_EQ(dots[179].topLeft(), QPointF((19 + 73 * 179) % 997, (43 + 151 * 179) % 991));
}

TEST(PaperGrain, SameSizeSameDotsAndResizingScalesThem)
{
    const QList<QRectF> small = PaperGrain::dots(QSizeF(300, 200));
    EXPECT_EQ(small, PaperGrain::dots(QSizeF(300, 200)));
    const QList<QRectF> large = PaperGrain::dots(QSizeF(600, 400));
    for (int i = 0; i < small.size(); ++i) {
        EXPECT_DOUBLE_EQ(large[i].x(), small[i].x() * 2);
        EXPECT_DOUBLE_EQ(large[i].y(), small[i].y() * 2);
        EXPECT_EQ(large[i].size(), small[i].size()) << "dots keep their diameter";
    }
}

TEST(GoogleMark, AWideSpaceGetsASquareMarkAtItsLeftEdge)
{
    const QSizeF offered(30, 18);
    EXPECT_EQ(GoogleMark::square(offered), QRectF(0, 0, 18, 18));
    EXPECT_DOUBLE_EQ(GoogleMark::lineWidth(offered), 3.6);
    // The bar runs from the centre to the ring's outer edge at the height of its rightmost point.
    const QRectF bar = GoogleMark::bar(offered);
    EXPECT_DOUBLE_EQ(bar.left(), 9);
    EXPECT_DOUBLE_EQ(bar.right(), 18);
    EXPECT_DOUBLE_EQ(bar.center().y(), 9);
    EXPECT_DOUBLE_EQ(bar.height(), 3.6);
}

TEST(GoogleMark, TheArcsLeaveTheMouthOpenAtTheUpperRight)
{
    const QList<GoogleMark::Arc> arcs = GoogleMark::arcs();
    ASSERT_EQ(arcs.size(), 4);
    EXPECT_EQ(arcs[0].color.name(), "#ea4335");
    EXPECT_EQ(arcs[3].color.name(), "#4285f4");
    EXPECT_DOUBLE_EQ(arcs[3].from, 0);
    EXPECT_DOUBLE_EQ(arcs[0].to, 0.875);
    // Consecutive arcs meet; nothing covers 315°–360°.
    EXPECT_DOUBLE_EQ(arcs[3].to, arcs[2].from);
    EXPECT_DOUBLE_EQ(arcs[2].to, arcs[1].from);
    EXPECT_DOUBLE_EQ(arcs[1].to, arcs[0].from);
}
