#include "act/act_flow_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace vesko::test {

using namespace Qt::StringLiterals;

TEST(ActFlowLayout, TheFlowLayoutWrapsAtTheAvailableWidth)
{
    constexpr qreal inf = std::numeric_limits<qreal>::infinity();
    struct Case
    {
        const char *tag;
        QList<QSizeF> sizes;
        qreal width;
        QList<QPointF> positions;
        QSizeF size;
    };
    const QSizeF chip(100, 38);
    const Case cases[] = {
        { "two and one",
          { chip, chip, chip },
          250,
          { { 0, 0 }, { 108, 0 }, { 0, 46 } },
          { 208, 84 } },
        { "no limit",
          { chip, chip, chip },
          inf,
          { { 0, 0 }, { 108, 0 }, { 216, 0 } },
          { 316, 38 } },
        { "tops aligned",
          { { 100, 20 }, chip, chip },
          220,
          { { 0, 0 }, { 108, 0 }, { 0, 46 } },
          { 208, 84 } },
        { "too wide stays whole",
          { { 300, 20 }, chip },
          250,
          { { 0, 0 }, { 0, 28 } },
          { 300, 66 } },
        { "ends on the edge", { chip, chip }, 208, { { 0, 0 }, { 108, 0 } }, { 208, 38 } },
        { "nothing", {}, 250, {}, { 0, 0 } },
    };
    for (const Case &c : cases) {
        const ActFlowLayout::Placement p = ActFlowLayout::place(c.sizes, c.width, 8);
        EXPECT_EQ(p.positions, c.positions) << c.tag;
        EXPECT_EQ(p.size, c.size) << c.tag;
    }
}

} // namespace vesko::test
