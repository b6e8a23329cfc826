#include "platform/random_alphanumeric.h"

#include <QSet>

#include <gtest/gtest.h>

#include <deque>
#include <limits>

using namespace vesko;

// Draws at the top of the 32-bit range, where 36 does not divide it evenly, would favour the
// first few characters: they are thrown away and drawn again, so every character has the same
// share of the draws that count.
TEST(RandomAlphanumeric, DrawsThatWouldFavourACharacterAreDrawnAgain)
{
    constexpr quint32 max = std::numeric_limits<quint32>::max();
    // 2^32 = 36 * 119304647 + 4: the last four values are unfair.
    constexpr quint32 firstUnfair = 36u * 119304647u;
    std::deque<quint32> draws { max, firstUnfair, 0, 35, firstUnfair - 1, 37 };
    int used = 0;
    const QString text = randomAlphanumericString(4, [&] {
        ++used;
        const quint32 value = draws.front();
        draws.pop_front();
        return value;
    });
    EXPECT_EQ(text, "0zz1");
    EXPECT_EQ(used, 6);

    EXPECT_EQ(randomAlphanumericString(0), "");
    EXPECT_EQ(randomAlphanumericString(-3), "");
}

TEST(RandomAlphanumeric, UsesEveryCharacterOfTheAlphabetAndNothingElse)
{
    QSet<QChar> seen;
    for (int i = 0; i < 200; ++i) {
        const QString text = randomAlphanumericString(5);
        ASSERT_EQ(text.size(), 5);
        for (const QChar c : text) {
            ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')) << int(c.unicode());
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 36);
}
