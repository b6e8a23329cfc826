#include "act/act_reactions.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;

TEST(ActReactions, EveryReactionIsOneGlyphOfTheColourEmojiFont)
{
    const QList<ActReactions::Category> &catalogue = ActReactions::catalogue();
    const QStringList titles { u"Frequently used"_s, u"Hearts"_s, u"Gestures"_s,
                               u"Celebration"_s,     u"Work"_s,   u"Symbols"_s };
    const int counts[] = { 16, 12, 16, 14, 16, 6 };
    ASSERT_EQ(catalogue.size(), 6);
    QStringList all = ActReactions::quickSet();
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue[i].title, titles[i]);
        EXPECT_EQ(catalogue[i].emoji.size(), counts[i]) << catalogue[i].title.toStdString();
        all += catalogue[i].emoji;
    }
    EXPECT_EQ(ActReactions::quickSet().size(), 6);

    const QString fontFile = u"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"_s;
    ASSERT_TRUE(QFile::exists(fontFile)) << "fonts-noto-color-emoji is missing";
    const QRawFont font(fontFile, 20);
    ASSERT_TRUE(font.isValid());
    for (const QString &emoji : all) {
        // One user-perceived character, and every code point but the joiners has a glyph.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, emoji);
        EXPECT_EQ(finder.toNextBoundary(), emoji.size()) << emoji.toStdString();
        for (char32_t c : emoji.toUcs4()) {
            if (c == 0xFE0F || c == 0x200D)
                continue;
            EXPECT_TRUE(font.supportsCharacter(c)) << emoji.toStdString();
        }
    }
    EXPECT_EQ(ActReactions::buttonName(u"👍"_s, true), u"Remove 👍"_s);
    EXPECT_EQ(ActReactions::buttonName(u"👍"_s, false), u"React 👍"_s);
}

} // namespace vesko::test
