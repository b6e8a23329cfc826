#include "act/equal_width_hstack.h"

#include <gtest/gtest.h>

using namespace vesko;

namespace {

TEST(EqualWidthHStackTest, IdealSize)
{
    struct Case
    {
        const char *name;
        QList<QSizeF> children;
        qreal spacing;
        QSizeF ideal;
    };
    const Case cases[] = {
        { "no children", {}, 8, { 0, 0 } },
        { "one child", { { 37, 21 } }, 2, { 37, 21 } },
        { "the wider sets both", { { 40, 30 }, { 60, 26 } }, 2, { 122, 30 } },
        { "three", { { 10, 5 }, { 20, 6 }, { 15, 7 } }, 4, { 68, 7 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(EqualWidthHStack::idealSize(c.children, c.spacing), c.ideal) << c.name;
}

TEST(EqualWidthHStackTest, Placement)
{
    const QList<QRectF> two = EqualWidthHStack::placement(QRectF(5, 3, 122, 30), 2, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0), QRectF(5, 3, 60, 30));
    EXPECT_EQ(two.at(1), QRectF(67, 3, 60, 30));

    // Narrower than the spacing needs: no width, still a spacing apart.
    const QList<QRectF> squeezed = EqualWidthHStack::placement(QRectF(0, 0, 3, 10), 3, 2);
    ASSERT_EQ(squeezed.size(), 3);
    for (const QRectF &frame : squeezed)
        EXPECT_EQ(frame.width(), 0);
    EXPECT_EQ(squeezed.at(1).left(), 2);
    EXPECT_EQ(squeezed.at(2).left(), 4);

    EXPECT_TRUE(EqualWidthHStack::placement(QRectF(0, 0, 100, 10), 0, 2).isEmpty());
}

} // namespace
