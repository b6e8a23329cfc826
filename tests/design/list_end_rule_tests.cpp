// What a chat list does about its end on each change: the Act thread keeps a reader at the end,
// the Ask chat (a ListView) and the Ask drawer (a column in a Flickable) always come back to it.
#include "design/list_end_rule.h"

#include <gtest/gtest.h>

using namespace vesko;

namespace {

using C = ListEndChange;
using M = ListEndMove;
using P = ListEndPolicy;

struct Case
{
    const char *name;
    ListEndSituation situation;
    ListEndMove move;
};

void expectMoves(const std::initializer_list<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(listEndMove(c.situation), c.move) << c.name;
}

} // namespace

TEST(ListEndRule, AReaderAtTheEndStaysThere)
{
    const P p = P::whileAtEnd;
    expectMoves({
        { "shown empty", { .change = C::shown, .policy = p, .empty = true }, M::stay },
        { "shown with rows", { .change = C::shown, .policy = p }, M::jump },
        { "a row comes to a reader at the end",
          { .change = C::rows, .policy = p, .atEnd = true },
          M::showEnd },
        { "a row comes while the reader reads above", { .change = C::rows, .policy = p }, M::stay },
        { "the reader's own message, sent from above",
          { .change = C::rows, .policy = p, .endRequested = true },
          M::showEnd },
        { "a row comes while the reader drags at the end",
          { .change = C::rows, .policy = p, .atEnd = true, .readerScrolling = true },
          M::showEnd },
        { "the last row grows under a reader at the end",
          { .change = C::contentResized, .policy = p, .atEnd = true },
          M::hold },
        { "the list gets shorter under a reader at the end",
          { .change = C::viewportResized, .policy = p, .atEnd = true },
          M::hold },
        { "the content changes under a reader at the end",
          { .change = C::content, .policy = p, .atEnd = true },
          M::hold },
        { "rows grow below a reader who scrolled away",
          { .change = C::contentResized, .policy = p },
          M::stay },
        { "the list gets shorter above a reader who scrolled away",
          { .change = C::viewportResized, .policy = p },
          M::stay },
        { "the content changes below a reader who scrolled away",
          { .change = C::content, .policy = p },
          M::stay },
    });
}

TEST(ListEndRule, GivesWayToTheReaderAndToAGlide)
{
    const P p = P::whileAtEnd;
    expectMoves({
        { "rows grow while the reader drags or flicks",
          { .change = C::contentResized, .policy = p, .atEnd = true, .readerScrolling = true },
          M::stay },
        { "rows grow while a glide to a quote measures rows",
          { .change = C::contentResized, .policy = p, .atEnd = true, .gliding = true },
          M::stay },
        { "the list gets shorter while the reader drags",
          { .change = C::viewportResized, .policy = p, .atEnd = true, .readerScrolling = true },
          M::stay },
        { "rows grow again before the hold's turn",
          { .change = C::contentResized, .policy = p, .atEnd = true, .holding = true },
          M::stay },
        { "the hold's turn, nothing moved", { .change = C::heldTurn, .policy = p }, M::jump },
        { "the hold's turn after the reader scrolled",
          { .change = C::heldTurn, .policy = p, .movedMeanwhile = true },
          M::stay },
        { "the hold's turn while the reader drags",
          { .change = C::heldTurn, .policy = p, .readerScrolling = true },
          M::stay },
        { "the hold's turn while a glide runs",
          { .change = C::heldTurn, .policy = p, .gliding = true },
          M::stay },
    });
}

TEST(ListEndRule, AGlideWhoseRowsMovedUnderItGoesStraightToItsPlace)
{
    for (const P p : { P::whileAtEnd, P::always }) {
        SCOPED_TRACE(p == P::always ? "always" : "while at the end");
        expectMoves({
            { "a header above shrank as the glide ran",
              { .change = C::movedUnderGlide, .policy = p, .gliding = true },
              M::placeNow },
            { "the list estimates its rows",
              { .change = C::movedUnderGlide,
                .policy = p,
                .estimatedHeights = true,
                .gliding = true },
              M::placeNow },
            { "the reader took hold of the list",
              { .change = C::movedUnderGlide,
                .policy = p,
                .readerScrolling = true,
                .gliding = true },
              M::stay },
            { "the glide has ended", { .change = C::movedUnderGlide, .policy = p }, M::stay },
        });
    }
}

TEST(ListEndRule, TheSecondTripToTheEnd)
{
    for (const P p : { P::whileAtEnd, P::always }) {
        SCOPED_TRACE(p == P::always ? "always" : "while at the end");
        expectMoves({
            { "the list is where the first trip left it",
              { .change = C::secondTrip, .policy = p },
              M::jump },
            { "rows measured since moved it, still at the end",
              { .change = C::secondTrip, .policy = p, .atEnd = true, .movedMeanwhile = true },
              M::jump },
            { "the reader has gone elsewhere since",
              { .change = C::secondTrip, .policy = p, .movedMeanwhile = true },
              M::stay },
            { "a glide has taken the list since",
              { .change = C::secondTrip, .policy = p, .atEnd = true, .gliding = true },
              M::stay },
        });
    }
}

TEST(ListEndRule, AListOfEstimatedRowsAlwaysComesBackToItsEnd)
{
    const P p = P::always;
    expectMoves({
        { "shown", { .change = C::shown, .policy = p, .estimatedHeights = true }, M::jump },
        { "a question or an answer comes",
          { .change = C::rows, .policy = p, .estimatedHeights = true, .atEnd = true },
          M::glide },
        { "a row comes while the reader reads above",
          { .change = C::rows, .policy = p, .estimatedHeights = true },
          M::glide },
        { "the conversation emptied",
          { .change = C::rows, .policy = p, .estimatedHeights = true, .empty = true },
          M::stay },
        { "a streamed piece",
          { .change = C::content, .policy = p, .estimatedHeights = true },
          M::glide },
        { "a streamed piece while the reader drags",
          { .change = C::content, .policy = p, .estimatedHeights = true, .readerScrolling = true },
          M::glide },
        { "a streamed piece while a glide runs: a new one from there",
          { .change = C::content, .policy = p, .estimatedHeights = true, .gliding = true },
          M::glide },
        { "rows measured change the estimated height",
          { .change = C::contentResized, .policy = p, .estimatedHeights = true, .atEnd = true },
          M::stay },
        { "the list gets shorter",
          { .change = C::viewportResized, .policy = p, .estimatedHeights = true, .atEnd = true },
          M::stay },
    });
}

TEST(ListEndRule, AColumnOfMeasuredRowsAlwaysComesBackToItsEnd)
{
    const P p = P::always;
    expectMoves({
        { "shown", { .change = C::shown, .policy = p }, M::jump },
        { "the content grows before it shows",
          { .change = C::contentResized, .policy = p, .shown = false },
          M::jump },
        { "a streamed piece lengthens it", { .change = C::contentResized, .policy = p }, M::glide },
        { "it grows while the reader reads above",
          { .change = C::contentResized, .policy = p, .readerScrolling = true },
          M::glide },
        { "the list gets shorter or taller",
          { .change = C::viewportResized, .policy = p },
          M::jump },
        { "an answer starts or ends", { .change = C::content, .policy = p }, M::glide },
        { "an answer starts before it shows",
          { .change = C::content, .policy = p, .shown = false },
          M::jump },
    });
}
