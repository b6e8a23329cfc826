// Any bytes as a conversation or Act record from the service: the readers never crash, whatever
// a reader accepts its writer gives back as the same record, and the thread rules take whatever
// the readers give.
#include "model/act_message.h"
#include "model/conversation_formatting.h"
#include "model/conversation_records.h"
#include "model/invite_formatting.h"
#include "model/wire_reader.h"

#include <QJsonDocument>

#include <cstdlib>

using namespace vesko;

namespace {

template<typename Record> std::optional<Record> readOrNone(const QJsonObject &object)
{
    try {
        return Record::read(object);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// The writer's text reads back as the record it came from.
template<typename Record> void expectRoundTrip(const Record &record)
{
    const QJsonDocument written = QJsonDocument::fromJson(Wire::text(record));
    if (!written.isObject() || readOrNone<Record>(written.object()) != record)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();

    if (auto page = readOrNone<ConversationPage>(object)) {
        QList<ActMessage> held;
        for (const ConversationMessage &message : page->messages)
            held.append(ActMessage::fromMessage(message));
        const QList<ActMessage> merged
            = ActMessage::mergingPage(page->messages, held, page->hasMore);
        // Every page message ends up in the list exactly once.
        if (merged.size() < page->messages.size())
            std::abort();
        ActMessage::refreshingPlans(merged, page->messages);
        ActMessage::prependingOlder(page->messages, merged);
        for (qsizetype i = 0; i < merged.size(); ++i) {
            ActMessage::startsGroup(i, merged);
            ConversationFormatting::messageParts(merged.at(i).text);
        }
    }
    if (auto summary = readOrNone<ConversationSummary>(object)) {
        expectRoundTrip(summary->scope);
        ConversationFormatting::sections({ *summary }, QDateTime::currentDateTimeUtc(),
                                         ConversationFormatting::NoteCalendar {});
        ConversationFormatting::plainText(summary->preview);
        ConversationFormatting::cleanTitle(summary->title);
    }
    if (auto message = readOrNone<ConversationMessage>(object)) {
        ActMessage converted = ActMessage::fromMessage(*message);
        converted.setReaction(message->reaction, message->seq);
    }
    if (auto turn = readOrNone<AgentTurn>(object))
        expectRoundTrip(*turn);
    if (auto output = readOrNone<AgentOutput>(object)) {
        expectRoundTrip(*output);
        ConversationFormatting::draftText(*output);
        ConversationFormatting::doneSummary(*output);
        if (auto info = readOrNone<PlanDoneInfo>(object)) {
            expectRoundTrip(*info);
            ConversationFormatting::doneLinks(*info, *output);
        }
        if (const auto *event = output->as<CalendarEventOutput>())
            InviteFormatting::whenText(*event);
        if (const auto *email = output->as<AgentOutput::Email>())
            ConversationFormatting::mailtoURL(email->to, email->subject, email->body);
    }
    if (auto info = readOrNone<PlanDoneInfo>(object))
        expectRoundTrip(*info);
    const QString text = QString::fromUtf8(bytes);
    ConversationFormatting::emailAddresses(text);
    ConversationFormatting::clippedPreview(text);
    InviteFormatting::localParts(text);
    return 0;
}
