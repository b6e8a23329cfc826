#include "design/google_mark.h"
#include "design/paper_grain.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(PaperGrain, EachDotTintsThePixelUnderItsCentreByTheShareItCovers)
{
    std::vector<QSGGeometry::ColoredPoint2D> vertices(PaperGrain::dotCount * 6);
    const QColor ink(200, 100, 0);
    PaperGrain::writeVertices(vertices.data(), QSizeF(400, 300), ink);

    // Dot 0: 1.2 across at (7.62, 13.02), so centred in pixel (8, 13); it covers that pixel whole.
    // Dot 1: 0.7 across at (36.91, 58.73), centred in pixel (37, 59); it covers 38 % of it.
    struct Case
    {
        int dot;
        float left, top;
        qreal share;
    };
    for (const Case &c : { Case { 0, 8, 13, 1.0 }, Case { 1, 37, 59, 0.3848 } }) {
        const QSGGeometry::ColoredPoint2D *quad = &vertices[c.dot * 6];
        std::vector<QPointF> corners;
        for (int i = 0; i < 6; ++i) {
            corners.emplace_back(quad[i].x, quad[i].y);
            const qreal alpha = PaperGrain::density * c.share;
            EXPECT_NEAR(quad[i].a, alpha * 255, 0.51) << "dot " << c.dot;
            EXPECT_NEAR(quad[i].r, 200 * alpha, 0.51) << "premultiplied";
            EXPECT_NEAR(quad[i].g, 100 * alpha, 0.51) << "premultiplied";
            EXPECT_EQ(quad[i].b, 0);
        }
        // Two triangles that together cover exactly the pixel.
        const std::vector<QPointF> expected
            = { { c.left, c.top },     { c.left + 1, c.top },     { c.left, c.top + 1 },
                { c.left + 1, c.top }, { c.left + 1, c.top + 1 }, { c.left, c.top + 1 } };
        EXPECT_EQ(corners, expected) << "dot " << c.dot;
    }
}

TEST(PaperGrain, AClearInkDrawsNothing)
{
    std::vector<QSGGeometry::ColoredPoint2D> vertices(PaperGrain::dotCount * 6);
    PaperGrain::writeVertices(vertices.data(), QSizeF(400, 300), QColor(0, 0, 0, 0));
    for (const auto &vertex : vertices)
        ASSERT_EQ(vertex.a, 0);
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
