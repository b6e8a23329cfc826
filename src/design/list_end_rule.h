#pragma once

namespace vesko {

// Decides what a scrolling list does about its end when something changes: stay where it is,
// jump to the end, glide there, or hold the end until the next turn. A pure rule over what the
// list knows at that moment, so that every case of a chat list's "stay at the end" is one row of
// a table; ListEndFollower feeds it and carries the move out.

// What changed.
enum class ListEndChange {
    shown, // the list came on screen
    rows, // rows were added or removed (decided a turn later, once the model has said all)
    content, // the view says the rows' content changed: a streamed piece, an answer's start or end
    contentResized, // the content's height changed
    viewportResized, // the list's own height changed
    heldTurn, // the turn after a hold
    secondTrip, // the turn after a trip to the end, once the rows near the end are measured
    // The list moved under a glide, not by it: the list shifted its rows as a header or a row
    // above changed size (an intro going as the first message comes), or the reader took hold.
    movedUnderGlide,
};

// Whom the end is kept for.
enum class ListEndPolicy {
    // For a reader at the end: one who scrolled away is left where they are.
    whileAtEnd,
    // Always: every change brings the list back to its end (the Ask chats).
    always,
};

struct ListEndSituation
{
    ListEndChange change = ListEndChange::contentResized;
    ListEndPolicy policy = ListEndPolicy::whileAtEnd;
    // Rows are made as they come into view and estimated before (a ListView): the content's
    // height changes as rows are made, and the end is only known by laying the list out there.
    bool estimatedHeights = false;
    // The list has no rows.
    bool empty = false;
    // At the end before this change (for `rows`: when the rows changed).
    bool atEnd = false;
    // The view asked for the end since the rows changed: the reader's own message, which the
    // thread puts at the end whatever the reader was reading.
    bool endRequested = false;
    // The reader drags or flicks the list.
    bool readerScrolling = false;
    // A glide of the list's own runs (to the end, or to a quoted message).
    bool gliding = false;
    // A hold waits for its turn.
    bool holding = false;
    // The list has been on screen (until then, it jumps where it would glide).
    bool shown = true;
    // For `heldTurn` and `secondTrip`: the list moved since the hold or the trip.
    bool movedMeanwhile = false;
};

enum class ListEndMove {
    stay,
    jump, // to the end, now
    showEnd, // to the end now, and again next turn unless the reader has gone elsewhere
    glide, // to the end, easing from where the list is
    hold, // to the end next turn, unless something else moved the list meanwhile
    // Where the running glide was going, now and without gliding: its path was drawn for rows
    // that have moved since, and following it would take the list past its bounds.
    placeNow,
};

ListEndMove listEndMove(const ListEndSituation &situation);

} // namespace vesko
