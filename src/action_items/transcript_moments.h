#pragma once

#include "model/note_record.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace vesko {

// Where in one note's transcript each of its action items was most likely said, and the quote
// the hub shows under the item: the turn with the most hits of the item's keywords.
//
// It reads the note it was made for, which must outlive it, and lower-cases the turns' texts
// once for all the note's items.
class TranscriptMoments
{
public:
    explicit TranscriptMoments(const Note &note)
        : m_note(note)
    {
    }

    // The item's snippet and moment in seconds: the stored ones where present, else the best
    // turn's text (quoted, cut at 110 characters) and start; without a transcript, a line naming
    // the meeting.
    std::pair<QString, double> snippetAndMoment(const QString &text, const ActionItem &item);

    // The words of an item's text that a transcript turn is searched for: lower-cased, stripped of
    // everything but ASCII letters, digits, underscores and white space, split at white space, and
    // only the pieces of four code units or more; repeated words stay repeated.
    static QStringList keywordsOf(const QString &text);

private:
    // The first turn with the most keyword hits (a repeated keyword counts each time); the first
    // turn when nothing matches. The transcript must not be empty.
    const TranscriptSegment &bestSegment(const QString &text);

    const Note &m_note;
    // The turns' texts lower-cased, filled on first use.
    QStringList m_lowered;
};

} // namespace vesko
