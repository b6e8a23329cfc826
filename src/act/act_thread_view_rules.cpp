#include "act/act_thread_view_rules.h"

#include <algorithm>

namespace vesko::ActThreadViewRules {

using namespace Qt::StringLiterals;

Widths widths(double scrollWidth, bool compact)
{
    const double margins = compact ? 32 : 48;
    const double content = scrollWidth < 760 ? std::max(0.0, scrollWidth - margins) : 760 - margins;
    return { content, std::min(0.78 * content, 560.0), std::min(0.92 * content, 540.0) };
}

QString listStateLine(const ListState &state)
{
    if (!state.loaded)
        return state.loadFailed ? u"Couldn\u2019t load your conversation."_s
                                : u"Loading your conversation\u2026"_s;
    if (state.empty)
        return {};
    if (state.olderFailed && !state.loadingOlder)
        return u"Couldn\u2019t load earlier messages. Scroll up to try again."_s;
    if (state.loadingOlder || state.hasMore)
        return u"Loading earlier messages\u2026"_s;
    return u"This is the beginning of your conversation with Vesko."_s;
}

ScrollEvaluation evaluateScroll(const ScrollInput &input)
{
    ScrollEvaluation out;
    out.headerCompact = input.content.top() < -24;
    out.atBottom = input.content.bottom() - input.viewportHeight < bottomSlack;
    out.loadOlder
        = input.content.top() > -160 && input.loaded && input.hasMore && !input.loadingOlder;
    return out;
}

ActScreen::KeyAction routeKey(const KeyInput &input)
{
    if (input.key == Qt::Key_Escape) {
        if (input.dictating)
            return ActScreen::CancelDictation;
        if (input.menuOpen)
            return ActScreen::CloseMenu;
        if (input.selecting)
            return ActScreen::ClearSelection;
        if (input.composerFocused && input.replying && !input.composing)
            return ActScreen::DropReply;
    }
    if (!input.composerFocused)
        return ActScreen::Pass;
    if (input.key != Qt::Key_Return && input.key != Qt::Key_Enter)
        return ActScreen::PassNoted;
    // The input method commits its pre-edit text with Return.
    if (input.composing)
        return ActScreen::PassNoted;
    if (input.modifiers.testFlag(Qt::ShiftModifier))
        return ActScreen::InsertNewline;
    return input.dictating ? ActScreen::SubmitAfterDictation : ActScreen::Submit;
}

} // namespace vesko::ActThreadViewRules
