/*
 * Counts and cuts text by grapheme cluster, walking a QTextBoundaryFinder from the start.
 * positionAfter turns a number of characters into a code-unit position, on which both the cut and
 * the comparison rest.
 */
#include "model/user_characters.h"

#include <QTextBoundaryFinder>

namespace vesko {

namespace {

// The position after `count` characters, or -1 when the text ends first.
qsizetype positionAfter(QStringView text, qsizetype count)
{
    if (count <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < count; ++seen) {
        // With two characters in the text, the second step returns the text's size and a third
        // returns -1.
        position = finder.toNextBoundary();
        if (position < 0)
            return -1;
    }
    return position;
}

} // namespace

qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString firstCharacters(const QString &text, qsizetype count)
{
    const qsizetype position = positionAfter(text, count);
    return position < 0 ? text : text.left(position);
}

bool hasMoreCharactersThan(QStringView text, qsizetype count)
{
    // Every character holds at least one code unit.
    if (text.size() <= count)
        return false;
    const qsizetype position = positionAfter(text, count);
    // A position equal to the size means exactly `count` characters, which is not more.
    return position >= 0 && position < text.size();
}

} // namespace vesko
