#pragma once

#include "act/act_screen.h"

#include <QRectF>
#include <QString>

// The arithmetic of the thread view, apart from it so that tables can test it: the column
// widths, the line at the top of the list, what a scroll position means and where a key goes.
namespace vesko::ActThreadViewRules {

struct Widths
{
    double content = 0; // the list column
    double bubbleMax = 0; // bubbles, quotes and attachments
    double cardWidth = 0; // plan cards and the drafting card

    friend bool operator==(const Widths &, const Widths &) = default;
};
// The column is the scroll area's width capped at 760, less two margins of 16 (compact) or 24.
Widths widths(double scrollWidth, bool compact);

struct ListState
{
    bool loaded = false;
    bool loadFailed = false; // the first page failed and none arrived since
    bool empty = true;
    bool olderFailed = false;
    bool loadingOlder = false;
    bool hasMore = false;
};
// The centred line at the top of the list; empty when the intro shows instead.
QString listStateLine(const ListState &state);

// A reader less than this far above the list's end is at the bottom: the thread counts itself
// seen, and the list keeps them at its end.
constexpr double bottomSlack = 80;

struct ScrollInput
{
    QRectF content; // the list content in the scroll area's coordinates (y < 0 scrolled down)
    double viewportHeight = 0;
    bool loaded = false;
    bool hasMore = false;
    bool loadingOlder = false;
};
struct ScrollEvaluation
{
    bool headerCompact = false;
    bool atBottom = false; // marks the thread seen as well
    bool loadOlder = false;

    friend bool operator==(const ScrollEvaluation &, const ScrollEvaluation &) = default;
};
ScrollEvaluation evaluateScroll(const ScrollInput &input);

struct KeyInput
{
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    bool dictating = false;
    bool menuOpen = false;
    bool selecting = false; // a message's text is selectable
    bool composerFocused = false;
    bool replying = false;
    bool composing = false; // the field holds pre-edit (marked) text of an input method
};
ActScreen::KeyAction routeKey(const KeyInput &input);

} // namespace vesko::ActThreadViewRules
