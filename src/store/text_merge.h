#pragma once

#include <QString>
#include <QStringList>

namespace vesko {

// A three-way merge of a note's text, line by line, the way diff3 does it: the changes each side
// made to the common base are laid side by side, and where they touch different lines both are
// kept. Where both sides changed the same lines, the local side's lines win and the other side's
// are counted as lost. Where both only added lines at the same place (two devices appending),
// nothing of either is dropped: the other side's lines come first, as the service holds them
// already, then the local ones, unless one side's lines already contain the other's.
struct TextMerge
{
    QString text;
    // Regions both sides changed, and how many lines of the other side were dropped in them.
    int overlaps = 0;
    int linesLost = 0;

    static TextMerge of(const QString &base, const QString &local, const QString &remote);
};

} // namespace vesko
