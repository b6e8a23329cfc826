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
    // Regions both sides changed, where the local side's lines were kept, and how many lines
    // of the other side are not in the result because of that.
    int overlaps = 0;
    int linesLost = 0;
    // Lines the other side deleted there that are back with the local side's lines, as it left
    // or changed them.
    int removalsUndone = 0;
    // `keepingBoth` only: lines that are in one of the two texts but not in the other.
    int undecided = 0;

    static TextMerge of(const QString &base, const QString &local, const QString &remote);

    // Two texts where it is not known which one holds: every line of either, once, those of
    // `kept` in its order with the lines only `other` has at their place beside them.
    static TextMerge keepingBoth(const QString &kept, const QString &other);

    // The lines of `other` (with their repeats) that `kept` does not hold, without endings.
    static QStringList linesMissing(const QString &kept, const QString &other);

    // How many lines the other side wrote are not in `result`: the lines of `theirs` that
    // neither `base` nor any of `ours` holds (lines this side may have written itself), blank
    // lines aside, that `result` lacks. What a toast may call "their lines not kept".
    static int theirLinesMissing(const QString &base, const QString &theirs, const QString &result,
                                 const QStringList &ours = {});
};

} // namespace vesko
