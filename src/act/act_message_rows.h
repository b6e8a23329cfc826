#pragma once

#include "model/act_message.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The values of the thread's rows, apart from the views so that tables can test them: a
// message's bubbles, reactions, insets, spacing and receipt, a plan's date and sentence, the
// new-messages pill, and the motion of the typing dots and the drafting card's bars.
namespace vesko::ActMessageRows {

// Assistant texts split into their bubbles, a user text whole; with attachments, blank parts go.
QStringList messageBubbleParts(const ActMessage &message);
// The reaction index of the bubble at a position: the attachment stack counts as part 0.
int reactionPart(const ActMessage &message, int position);
double reactionInset(const ActMessage &message, int part);
double firstPartInset(const ActMessage &message, double fallback);
double topSpacing(qsizetype index, const QList<ActMessage> &messages);
// "failed" (the retry line), "Delivered", "Read" under the newest user message, else empty.
QString receiptLine(qsizetype index, const QList<ActMessage> &messages);
// The sentence of a carried-out plan; none when there is nothing to say.
std::optional<QString> doneText(const ActMessage &message);
// "1 new message", "3 new messages".
QString newMessagesText(int count);

// The level of a typing dot at a time in seconds, a dot `phase` seconds behind the first.
double typingDotLevel(double seconds, double phase);
// How far a drafting bar has faded (0…1) at a time in seconds.
double draftingWave(double seconds, int index);

} // namespace vesko::ActMessageRows
