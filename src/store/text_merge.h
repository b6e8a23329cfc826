#pragma once

#include <QString>
#include <QStringList>

namespace vesko {

// A three-way merge of a note's text, line by line, the way diff3 does it: the changes each side
// made to the common base are laid side by side, and where they touch different lines both are
// kept, also when those lines are neighbours. Where both changed the same lines (one of them may
// have removed them), the local side's lines win there and the region is counted. Where both
// only added lines at the same place (two devices appending), nothing of either is dropped and
// nothing is doubled: lines both added come once, the other side's first, as the service holds
// them already. Lines are compared without their ending, so a note whose endings alone changed
// meets no conflict; the result is written with the ending of the side that changed it.
struct TextMerge
{
    QString text;
    // Regions both sides changed, where the local side's lines were kept.
    int overlaps = 0;
    // Lines of the other side's text that are not in the result, though this side did not remove
    // them: what a toast may call "their lines not kept" (see `theirLinesMissing`).
    int linesLost = 0;
    // Lines the other side deleted where both changed the same lines (removed, or rewrote with
    // other lines, none of them a piece of it nor holding half its words), that are back with
    // the local side's: as they were, or edited in place (a line of ours that is a piece of one,
    // at least half its words being that line's, or that holds all its words, stands for it
    // once).
    int removalsUndone = 0;
    // Lines of the base the result holds in two versions, one of each side (a line one side
    // moved, split or joined with another while the other changed it), and copies of a line it
    // holds more often than either side does (each added it, at places of their own): what a
    // toast may call "lines to check".
    int twoVersions = 0;
    // `keepingBoth` only: lines that are in one of the two texts but not in the other.
    int undecided = 0;

    static TextMerge of(const QString &base, const QString &local, const QString &remote);

    // What merges cost, by the texts they read: a search for the common lines of two texts by
    // their lines times the lines it may have to take out, the comparisons of lines pair by pair
    // by the words of those lines, every other step by the lines and characters. Up to so much a
    // merge ends within a frame and may run on the main thread; larger ones run on a worker.
    struct Work
    {
        qsizetype lines = 0;
        qsizetype characters = 0;
        // What the searches for the common lines of two texts may cost, over every merge.
        qsizetype searchWork = 0;
        // The most words the comparisons of lines pair by pair may walk, over every merge.
        qsizetype pairWork = 0;

        // A text every merge reads, `times` over.
        void add(const QString &text, qsizetype times = 1);
        // One merge of these texts: what its searches for common lines and its comparisons of
        // lines pair by pair may cost.
        void addMerge(const QString &base, const QString &local, const QString &remote);
        // One search for the common lines of two texts (of the texts kept when a merge cannot
        // decide, say).
        void addSearch(const QString &a, const QString &b);
        bool isQuick() const;
    };
    static bool isQuick(const QString &base, const QString &local, const QString &remote);

    // Two texts where it is not known which one holds: every line of either, once, those of
    // `kept` in its order with the lines only `other` has at their place beside them.
    static TextMerge keepingBoth(const QString &kept, const QString &other);

    // The lines of `other` (with their repeats) that `kept` does not hold, without endings.
    static QStringList linesMissing(const QString &kept, const QString &other);

    // How many lines of `theirs` are not in `result`, blank lines aside: every line they hold,
    // written or kept, unless `ours` removed it from what it was made on (`base`, or one of
    // `oursBefore`: writes of this side the other side may hold). What a toast may call "their
    // lines not kept".
    static int theirLinesMissing(const QString &base, const QString &ours, const QString &theirs,
                                 const QString &result, const QStringList &oursBefore = {});
};

} // namespace vesko
