#include "design/list_end_rule.h"

namespace vesko {

namespace {

// A reader at the end stays there when the rows under them grow or the list gets shorter,
// unless they are scrolling themselves, a glide is on its way elsewhere (a jump to a quoted
// message measures rows as it goes), or a hold already waits.
bool holdsEnd(const ListEndSituation &s)
{
    return s.atEnd && !s.readerScrolling && !s.gliding && !s.holding;
}

// Until the list has been on screen there is nothing to glide from.
ListEndMove glideOnceShown(const ListEndSituation &s)
{
    return s.shown ? ListEndMove::glide : ListEndMove::jump;
}

} // namespace

ListEndMove listEndMove(const ListEndSituation &s)
{
    using C = ListEndChange;
    using M = ListEndMove;
    const bool always = s.policy == ListEndPolicy::always;
    switch (s.change) {
    case C::shown:
        return s.empty ? M::stay : M::jump;
    case C::rows:
        if (always)
            return s.empty ? M::stay : glideOnceShown(s);
        // New rows come with their own entrance: a reader at the end is kept there at once.
        return s.atEnd || s.endRequested ? M::showEnd : M::stay;
    case C::content:
        if (always)
            return s.empty ? M::stay : glideOnceShown(s);
        return holdsEnd(s) ? M::hold : M::stay;
    case C::contentResized:
    case C::viewportResized:
        if (!always)
            return holdsEnd(s) ? M::hold : M::stay;
        // Estimated heights change as rows are made: following them would keep the list moving,
        // so such a list follows only the rows and content changes it is told of.
        if (s.estimatedHeights)
            return M::stay;
        return s.change == C::viewportResized ? M::jump : glideOnceShown(s);
    case C::heldTurn:
        return s.movedMeanwhile || s.readerScrolling || s.gliding ? M::stay : M::jump;
    case C::secondTrip:
        // Skipped when the reader has gone elsewhere since (on a busy machine the turn can come
        // after their first scroll), or a glide has taken the list elsewhere.
        if (s.gliding)
            return M::stay;
        return s.atEnd || !s.movedMeanwhile ? M::jump : M::stay;
    case C::movedUnderGlide:
        // The reader's own scrolling is theirs to finish.
        return s.gliding && !s.readerScrolling ? M::placeNow : M::stay;
    }
    return M::stay;
}

} // namespace vesko
