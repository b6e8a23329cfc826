#pragma once

#include "model/note_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace vesko {

// The answers the Ask tab writes itself when the service gives none, and the short label of the
// thinking behind an answer. Pure text: the same question over the same notes reads the same.
namespace AskLocalAnswers {

// The filters an answer over no meetings names: the date range's text, then the meetings' and
// the participants' labels when some are chosen.
struct Filters
{
    QString dateRange;
    std::optional<QString> meetings;
    std::optional<QString> participants;
};

// The answer to `question` over the notes in scope: a greeting, the action items, the
// highlights, the topics or the first summary, by the words of the question.
QString answer(const QString &question, const QList<Note> &scoped, const Filters &filters);

// "Thought 4s", "Reviewed tasks • 5s" …: one of a few variants by the question's words, chosen
// by `seed`; never less than one second.
QString reasoningLabel(const QString &question, qint64 seconds, qint64 seed);

} // namespace AskLocalAnswers

} // namespace vesko
