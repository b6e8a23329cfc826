#include "design/shadow_ring.h"

#include <gtest/gtest.h>

#include <QRegion>

using namespace vesko;

namespace {

struct Case
{
    const char *name;
    QRectF hole;
    QList<QRectF> pieces;
};

// Pieces in whole points tile exactly what the hole leaves of the bounds, each pixel once.
void expectTilesTheRing(const QRectF &bounds, const QRectF &hole, const QList<QRectF> &pieces)
{
    QRegion covered;
    qreal area = 0;
    for (const QRectF &piece : pieces) {
        EXPECT_FALSE(covered.intersects(piece.toRect())) << "pieces overlap";
        covered += piece.toRect();
        area += piece.width() * piece.height();
    }
    const QRegion ring
        = QRegion(bounds.toRect()) - (hole.isEmpty() ? QRegion() : QRegion(hole.toRect()));
    EXPECT_EQ(covered, ring);
    qreal ringArea = 0;
    for (const QRect &rect : ring)
        ringArea += rect.width() * rect.height();
    EXPECT_EQ(area, ringArea);
}

} // namespace

TEST(ShadowRing, PiecesAreWhatTheHoleLeavesOfTheBounds)
{
    // A card's shadow: 476 by 560 around a 440 by 524 card lying 18 in and 14 down.
    const QRectF bounds(0, 0, 476, 560);
    const Case cases[] = {
        { "a hole inside: bands above and below, sides between",
          QRectF(29, 25, 418, 502),
          { QRectF(0, 0, 476, 25), QRectF(0, 527, 476, 33), QRectF(0, 25, 29, 502),
            QRectF(447, 25, 29, 502) } },
        { "no hole", QRectF(), { bounds } },
        { "a hole of negative size is none, not its mirror image",
          QRectF(100, 100, -50, -50),
          { bounds } },
        { "a hole beside the bounds", QRectF(500, 0, 40, 40), { bounds } },
        { "a hole touching the bounds from outside", QRectF(476, 0, 40, 560), { bounds } },
        { "a hole along the top edge: no band above",
          QRectF(10, 0, 456, 500),
          { QRectF(0, 500, 476, 60), QRectF(0, 0, 10, 500), QRectF(466, 0, 10, 500) } },
        { "a hole over the right edge is clipped to the bounds",
          QRectF(100, 100, 500, 300),
          { QRectF(0, 0, 476, 100), QRectF(0, 400, 476, 160), QRectF(0, 100, 100, 300) } },
        { "a hole over everything leaves nothing", QRectF(-1, -1, 500, 600), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QRectF> pieces = ShadowRing::pieces(bounds, c.hole);
        EXPECT_EQ(pieces, c.pieces);
        expectTilesTheRing(bounds, c.hole, pieces);
    }
}

TEST(ShadowRing, EmptyBoundsHaveNoPieces)
{
    EXPECT_TRUE(ShadowRing::pieces(QRectF(0, 0, 0, 40), QRectF()).isEmpty());
    EXPECT_TRUE(ShadowRing::pieces(QRectF(), QRectF(1, 1, 2, 2)).isEmpty());
}
