#pragma once

#include "model/note_record.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vesko {

// What a merge decided against the service's copy: each field where this side's value was kept
// over a different one the other side held (with the other side's lines not kept when the field
// is text), and each field where it is not known which of two versions both sides share. Empty
// when everything of both sides is in the merged note.
struct MergeReport
{
    struct Kept
    {
        QString field; // as a toast names it: "the title", "the summary “Notes”"
        int linesLost = 0; // lines the other side wrote that are not in the result
        QString summaryId; // the tab, when the field is a summary's text
        // Lines the other side removed that are back, as this side changed them.
        int linesBack = 0;
        // Lines there in a version of each side, which the user is to look at.
        int linesToCheck = 0;
    };
    QList<Kept> kept;
    struct Undecided
    {
        QString field;
        int lines = 0; // lines that are in one of the versions kept but not in the other
        // Text keeps the lines of both versions; any other field can hold one value only, and
        // keeps this side's.
        bool bothKept = true;
        // Lines of this side's that are back where the other side deleted them, had one of the
        // undecided writes arrived: lines they may have deleted.
        int linesMaybeBack = 0;
    };
    QList<Undecided> undecided;
    bool withoutBase = false; // there was no common version to merge on
    // The copies this side's edit was made on were lost on this computer: `undecided` is what
    // the merge kept of both sides for that reason, not for a save of unknown fate.
    bool historyLost = false;

    // Who changed the note besides this side, as the user is told: another device (proven by
    // the service's copy), something while the user was editing (the editor's text moved), or
    // nobody that is known (the toast only says what the merge did).
    enum class Lead { anotherDevice, changedWhileEditing, none };

    bool isEmpty() const { return kept.isEmpty() && undecided.isEmpty(); }
    // What the user is told: who else changed the note, what of the other side's work the merge
    // did not keep, and what it could not decide. Empty when there is nothing to say (an empty
    // report without a lead).
    QString toastText(Lead lead = Lead::anotherDevice) const;
};

namespace NoteMerge {

// Whether two copies agree on every field a merge decides between the two sides.
bool sameEditableFields(const Note &a, const Note &b);

// Whether the service's copy holds a change of its own: a field that moved away from the base to
// something other than what this side has.
bool changedElsewhere(const Note &local, const std::optional<Note> &base, const Note &remote);

// The three-way merge of a note: the service's copy with this side's changes to `base` laid over
// it, field by field, the text line by line, summaries and action items by id. Without a base
// this side's note is kept whole, and what of the service's copy differs is reported.
Note mergeNoteVersions(const Note &local, const std::optional<Note> &base, const Note &remote,
                       MergeReport *report = nullptr);

// The copy of a note that both sides of a conflict are known to derive from, and the copies that
// may be newer common ground without anything proving it.
struct MergeBase
{
    std::optional<Note> base;
    // Writes of this side whose arrival is unknown and which, had they arrived, would be newer
    // than `base`: a merge on `base` alone would take their lines for this side's additions.
    QList<Note> undecided;
    // The copies this side's edit was made on were lost (a damaged file of unsent edits). Without
    // a base nothing tells which side changed what: where the two differ, the merge keeps both.
    bool historyLost = false;

    bool isCertain() const { return undecided.isEmpty(); }
    // Nothing is known of what both sides share.
    bool keepsBoth() const { return historyLost && !base; }
};

// Chooses the base of a conflict on evidence. `confirmed` is the last copy the service returned
// that this side's text derives from; `rebasedOnto` are copies the service returned that this
// side's text was merged onto since (a summary written meanwhile); `writes` are copies this side
// sent whose answer never came, each with `version` the version it was made on; `seen` are
// copies the service showed since (sync pages, earlier conflicts). Versions count the service's
// writes one by one, so a write made on version v that arrived is the copy of version v + 1:
// only a copy of that version, or the service's copy being exactly that write, tells whether it
// arrived. A write that nothing proves either way is undecided.
MergeBase chooseMergeBase(const std::optional<Note> &confirmed, const QList<Note> &rebasedOnto,
                          const QList<Note> &writes, const QList<Note> &seen, const Note &remote);

// A summary this side asked the service to write and has not heard back about: any copy of the
// service newer than the one it was asked on may hold it.
struct SummaryRequest
{
    enum class Kind { main, tab, addedTab };
    Kind kind = Kind::main;
    QString summaryId; // the tab it rewrites (`tab` only)
};

// Whether another writer changed the service's copy: it holds a change of its own over the base
// and over every undecided write of this side, whichever of them arrived, and over what the
// summaries this side asked for would have written.
bool changedByAnother(const Note &local, const MergeBase &base, const Note &remote,
                      const QList<SummaryRequest> &requested = {});

// Whether `mergeOnBase` of these is sure to end within a frame (see `TextMerge::Work`): every
// text it merges, once for the base and once more for each undecided write.
bool isQuick(const Note &local, const MergeBase &base, const Note &remote);

// `mergeOnBase` on a worker thread, for merges `isQuick` finds too long for a frame: the merged
// note and what the merge decided.
QFuture<std::pair<Note, MergeReport>> mergeOnBaseOnAWorker(Note local, MergeBase base, Note remote);

// The merge on a chosen base. Where undecided writes would make the merge come out otherwise, the
// text keeps the lines of every outcome once each, the other fields keep this side's outcome,
// and the report names what could not be decided. Where nothing is known of what both sides
// share (`MergeBase::keepsBoth`), every line of both sides' texts is kept once, as are the summary
// tabs and action items of either; fields of one value keep this side's; the report names
// whatever differs.
Note mergeOnBase(const Note &local, const MergeBase &base, const Note &remote,
                 MergeReport *report = nullptr);

} // namespace NoteMerge

} // namespace vesko
