#include "act/act_message_rows.h"

#include "design/easing_curves.h"
#include "model/conversation_formatting.h"

namespace vesko::ActMessageRows {

using namespace Qt::StringLiterals;

QStringList messageBubbleParts(const ActMessage &message)
{
    QStringList parts = message.role == ActMessageRole::vesko
        ? ConversationFormatting::messageParts(message.text)
        : QStringList { message.text };
    if (!message.attachments.isEmpty())
        parts.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
    return parts;
}

int reactionPart(const ActMessage &message, int position)
{
    return message.attachments.isEmpty() ? position : position + 1;
}

double reactionInset(const ActMessage &message, int part)
{
    return message.reactionOfPart(part) ? 8 : 0;
}

double firstPartInset(const ActMessage &message, double fallback)
{
    if (!message.attachments.isEmpty())
        return 4;
    return message.replyTo ? 0 : fallback;
}

double topSpacing(qsizetype index, const QList<ActMessage> &messages)
{
    return ActMessage::startsGroup(index, messages) ? 14 : 3;
}

QString receiptLine(qsizetype index, const QList<ActMessage> &messages)
{
    if (index < 0 || index >= messages.size())
        return {};
    const ActMessage &message = messages[index];
    if (message.role != ActMessageRole::user || !message.receipt)
        return {};
    switch (*message.receipt) {
    case ActReceipt::failed:
        return u"failed"_s;
    case ActReceipt::sending:
        return {};
    case ActReceipt::delivered:
    case ActReceipt::read:
        break;
    }
    for (qsizetype i = messages.size() - 1; i > index; --i) {
        if (messages[i].role == ActMessageRole::user)
            return {};
    }
    return *message.receipt == ActReceipt::read ? u"Read"_s : u"Delivered"_s;
}

std::optional<QString> doneText(const ActMessage &message)
{
    if (message.doneInfo && message.doneInfo->confirmation
        && !message.doneInfo->confirmation->isEmpty())
        return message.doneInfo->confirmation;
    if (message.turn && message.turn->plan) {
        if (std::optional<QString> summary
            = ConversationFormatting::doneSummary(message.turn->plan->output))
            return summary;
    }
    if (message.doneInfo && !message.doneInfo->label.isEmpty())
        return message.doneInfo->label;
    return std::nullopt;
}

QString newMessagesText(int count)
{
    return QString::number(count) + (count == 1 ? u" new message"_s : u" new messages"_s);
}

double typingDotLevel(double seconds, double phase)
{
    const double x = phaseOf(seconds - phase, 1.2);
    if (x < 0.3)
        return solveTimingCurve(x / 0.3);
    if (x < 0.6)
        return 1 - solveTimingCurve((x - 0.3) / 0.3);
    return 0;
}

double draftingWave(double seconds, int index)
{
    return easedPingPong(seconds - 0.2 * index, 1.6, solveTimingCurve);
}

} // namespace vesko::ActMessageRows
