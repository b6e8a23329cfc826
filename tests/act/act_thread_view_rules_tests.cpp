#include "act/act_thread_view_rules.h"

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;
namespace S = ActThreadViewRules;

TEST(ActThreadViewRules, ColumnWidthsCapAt760LessTheMargins)
{
    struct Case
    {
        double width;
        bool compact;
        S::Widths expected;
    };
    const Case cases[] = {
        { 1200, false, { 712, 555.36, 540 } },
        { 760, true, { 728, 560, 540 } },
        { 759, false, { 711, 554.58, 540 } },
        { 400, true, { 368, 287.04, 338.56 } },
        { 20, false, { 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        const S::Widths w = S::widths(c.width, c.compact);
        EXPECT_DOUBLE_EQ(w.content, c.expected.content) << c.width;
        EXPECT_NEAR(w.bubbleMax, c.expected.bubbleMax, 1e-9) << c.width;
        EXPECT_NEAR(w.cardWidth, c.expected.cardWidth, 1e-9) << c.width;
    }
}

TEST(ActThreadViewRules, TheListStateLine)
{
    struct Case
    {
        S::ListState state;
        QString line;
    };
    const Case cases[] = {
        { { false, false, true, false, false, false }, u"Loading your conversation…"_s },
        // A failed first page is a failure, never the empty thread's intro.
        { { false, true, true, false, false, false }, u"Couldn’t load your conversation."_s },
        { { true, false, true, false, false, true }, QString() },
        { { true, false, false, true, false, true },
          u"Couldn’t load earlier messages. Scroll up to try again."_s },
        { { true, false, false, true, true, true }, u"Loading earlier messages…"_s },
        { { true, false, false, false, false, true }, u"Loading earlier messages…"_s },
        { { true, false, false, false, false, false },
          u"This is the beginning of your conversation with Vesko."_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::listStateLine(c.state), c.line) << c.line.toStdString();
}

TEST(ActThreadViewRules, WhatAScrollPositionMeans)
{
    struct Case
    {
        double top;
        double height;
        double viewport;
        bool hasMore;
        bool loadingOlder;
        S::ScrollEvaluation expected;
    };
    const Case cases[] = {
        { -24, 2000, 600, true, false, { false, false, true } },
        { -24.5, 2000, 600, true, false, { true, false, true } },
        { -160, 2000, 600, true, false, { true, false, false } },
        { -159, 2000, 600, true, false, { true, false, true } },
        { -159, 2000, 600, true, true, { true, false, false } },
        { -159, 2000, 600, false, false, { true, false, false } },
        // The bottom edge 79.9 below the viewport's bottom counts as at the bottom; 80 does not.
        { -1320.1, 2000, 600, false, false, { true, true, false } },
        { -1320, 2000, 600, false, false, { true, false, false } },
        { 0, 300, 600, true, false, { false, true, true } },
    };
    for (const Case &c : cases) {
        const S::ScrollEvaluation e = S::evaluateScroll(
            { QRectF(0, c.top, 700, c.height), c.viewport, true, c.hasMore, c.loadingOlder });
        EXPECT_EQ(e, c.expected) << c.top << " " << c.height;
    }
    EXPECT_FALSE(S::evaluateScroll({ QRectF(0, 0, 700, 100), 600, false, true, false }).loadOlder);
}

TEST(ActThreadViewRules, WhereAKeyGoes)
{
    using K = ActScreen;
    struct Case
    {
        const char *tag;
        int key;
        Qt::KeyboardModifiers modifiers;
        S::KeyInput state;
        ActScreen::KeyAction action;
    };
    auto state = [](bool dictating, bool menu, bool selecting, bool focused, bool replying,
                    bool composing) {
        S::KeyInput in;
        in.dictating = dictating;
        in.menuOpen = menu;
        in.selecting = selecting;
        in.composerFocused = focused;
        in.replying = replying;
        in.composing = composing;
        return in;
    };
    const Case cases[] = {
        { "escape cancels dictation first",
          Qt::Key_Escape,
          {},
          state(1, 1, 1, 1, 1, 0),
          K::CancelDictation },
        { "then closes the menu", Qt::Key_Escape, {}, state(0, 1, 1, 1, 1, 0), K::CloseMenu },
        { "then clears the selection",
          Qt::Key_Escape,
          {},
          state(0, 0, 1, 1, 1, 0),
          K::ClearSelection },
        { "then drops the reply", Qt::Key_Escape, {}, state(0, 0, 0, 1, 1, 0), K::DropReply },
        { "not while composing", Qt::Key_Escape, {}, state(0, 0, 0, 1, 1, 1), K::PassNoted },
        { "reply kept without focus", Qt::Key_Escape, {}, state(0, 0, 0, 0, 1, 0), K::Pass },
        { "return sends", Qt::Key_Return, {}, state(0, 0, 0, 1, 0, 0), K::Submit },
        { "keypad enter sends", Qt::Key_Enter, Qt::KeypadModifier, state(0, 0, 0, 1, 0, 0),
          K::Submit },
        { "shift-return breaks the line", Qt::Key_Return, Qt::ShiftModifier,
          state(0, 0, 0, 1, 0, 0), K::InsertNewline },
        { "return commits the input method",
          Qt::Key_Return,
          {},
          state(0, 0, 0, 1, 0, 1),
          K::PassNoted },
        { "return while dictating waits",
          Qt::Key_Return,
          {},
          state(1, 0, 0, 1, 0, 0),
          K::SubmitAfterDictation },
        { "return elsewhere", Qt::Key_Return, {}, state(0, 0, 0, 0, 0, 0), K::Pass },
        { "a letter is only noted", Qt::Key_A, {}, state(0, 0, 0, 1, 0, 0), K::PassNoted },
    };
    for (const Case &c : cases) {
        S::KeyInput in = c.state;
        in.key = c.key;
        in.modifiers = c.modifiers;
        EXPECT_EQ(S::routeKey(in), c.action) << c.tag;
    }
}

} // namespace vesko::test
