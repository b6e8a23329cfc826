/*
 * Turns the service's JSON into scopes, summaries, messages and pages, and writes scopes back as
 * JSON. Each `fromJson` goes through `Wire::readOptional`, while the `read` functions build a
 * record field by field and hand nested objects to the nested type's own `read`. A row that fails
 * throws `DecodingError`, which the page reader catches row by row while it keeps count of what it
 * dropped. The page's merge and paging questions are then answered from those counts, ids and the
 * smallest sequence number, so these must be filled in the same pass as the messages.
 */
#include "model/conversation_records.h"

#include "model/json_writer.h"
#include "model/wire_reader.h"
#include "platform/logging.h"

namespace vesko {

VESKO_LOGGING_CATEGORY(lcConversationRecords, "Conversations")

using namespace Qt::StringLiterals;

namespace {

// The comparison is exact and case-sensitive: "User" or an empty string becomes `assistant`.
ConversationRole lenientRole(const QString &raw)
{
    return raw == u"user" ? ConversationRole::user : ConversationRole::assistant;
}

// A value that is not a string gives none at once, so a number or an object is never turned into
// text and looked up.
std::optional<PlanState> exactPlanState(const QJsonValue &value)
{
    return value.isString() ? planStateFromRawValue(value.toString()) : std::nullopt;
}

// A JSON object of strings or nulls; null counts as empty, entries that trim to nothing go.
std::optional<QMap<QString, QString>> readReactions(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    QMap<QString, QString> reactions;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One entry of another type, such as a number, discards the whole map, not just that
        // entry.
        if (!it.value().isString() && !it.value().isNull())
            return std::nullopt;
        // A null turns into an empty string here and so is skipped below: {"0": "👍", "1": null}
        // keeps only "0". If every entry goes, the result is an empty map, which differs from
        // none.
        const QString emoji = trimmedPlain(it.value().toString());
        if (!emoji.isEmpty())
            reactions.insert(it.key(), emoji);
    }
    return reactions;
}

} // namespace

QString rawValue(ConversationRole role)
{
    return role == ConversationRole::user ? u"user"_s : u"assistant"_s;
}

// The inverse of `rawValue`, so both must keep the same spellings. Case counts and nothing is
// trimmed.
std::optional<ConversationRole> conversationRoleFromRawValue(QStringView raw)
{
    if (raw == u"user")
        return ConversationRole::user;
    if (raw == u"assistant")
        return ConversationRole::assistant;
    return std::nullopt;
}

ConversationScope ConversationScope::read(const QJsonObject &object)
{
    ConversationScope scope;
    scope.dateRange = Wire::defaultedOptionalString(object, "dateRange"_L1);
    scope.meetingIds = Wire::defaultedOptionalStringList(object, "meetingIds"_L1);
    scope.participants = Wire::defaultedOptionalStringList(object, "participants"_L1);
    return scope;
}

std::optional<ConversationScope> ConversationScope::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<ConversationScope>(value);
}

void ConversationScope::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::fieldIfPresent(writer, "dateRange"_L1, dateRange);
    // A list that is present but empty is still written, so the reader of the JSON can tell it
    // from an absent one.
    if (meetingIds)
        Wire::field(writer, "meetingIds"_L1, *meetingIds);
    if (participants)
        Wire::field(writer, "participants"_L1, *participants);
    writer.endObject();
}

QJsonObject ConversationScope::toJson() const
{
    return Wire::toObject(*this);
}

ConversationSummary ConversationSummary::read(const QJsonObject &object)
{
    ConversationSummary summary;
    summary.id = Wire::mandatoryString(object, "id"_L1);
    summary.mode = Wire::defaultedString(object, "mode"_L1, u"ask"_s);
    summary.title = Wire::defaultedString(object, "title"_L1);
    // A scope that yields no record becomes one without any filter, so the summary itself is kept.
    summary.scope = Wire::tolerantRecord(object, "scope"_L1, &ConversationScope::read)
                        .value_or(ConversationScope());
    // The three timestamps fall back in a chain, so their order matters: `updatedAt` takes
    // `createdAt`, then `lastMessageAt` takes the `updatedAt` just settled. With only "createdAt"
    // sent, all three hold the same text.
    summary.createdAt = Wire::defaultedString(object, "createdAt"_L1);
    summary.updatedAt = Wire::defaultedString(object, "updatedAt"_L1, summary.createdAt);
    summary.lastMessageAt = Wire::defaultedString(object, "lastMessageAt"_L1, summary.updatedAt);
    summary.preview = Wire::defaultedString(object, "preview"_L1);
    return summary;
}

std::optional<ConversationSummary> ConversationSummary::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<ConversationSummary>(value);
}

ConversationReplyRef ConversationReplyRef::read(const QJsonObject &object)
{
    ConversationReplyRef reply;
    reply.id = Wire::mandatoryString(object, "id"_L1);
    // A missing role ends as `assistant`, because the empty string is not "user".
    reply.role = lenientRole(Wire::tolerantString(object, "role"_L1).value_or(QString()));
    reply.text = Wire::tolerantString(object, "text"_L1).value_or(QString());
    return reply;
}

ConversationAttachment ConversationAttachment::read(const QJsonObject &object)
{
    ConversationAttachment attachment;
    attachment.id = Wire::mandatoryString(object, "id"_L1);
    // Only the exact text "image" gives an image; a missing or unknown kind is shown as a file.
    attachment.kind
        = Wire::tolerantString(object, "kind"_L1) == u"image"_s ? Kind::image : Kind::file;
    attachment.name = Wire::tolerantString(object, "name"_L1).value_or(QString());
    attachment.mime = Wire::tolerantString(object, "mime"_L1).value_or(QString());
    // A size that is no whole number becomes 0, which therefore may also mean unknown.
    attachment.size = Wire::wholeNumber(object.value("size"_L1)).value_or(0);
    // Zero and negative measures leave the member empty, so code that divides by a width or height
    // that is present cannot divide by zero.
    if (const auto width = Wire::wholeNumber(object.value("width"_L1)); width && *width > 0)
        attachment.width = width;
    if (const auto height = Wire::wholeNumber(object.value("height"_L1)); height && *height > 0)
        attachment.height = height;
    return attachment;
}

std::optional<ConversationAttachment> ConversationAttachment::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<ConversationAttachment>(value);
}

ConversationMessage ConversationMessage::read(const QJsonObject &object)
{
    ConversationMessage message;
    message.id = Wire::mandatoryString(object, "id"_L1);
    message.clientId = nonEmptyTrimmed(Wire::tolerantString(object, "clientId"_L1));
    message.conversationId = Wire::defaultedString(object, "conversationId"_L1);
    message.seq = Wire::flexibleInteger(object.value("seq"_L1)).value_or(0);
    message.role = lenientRole(Wire::defaultedString(object, "role"_L1, u"assistant"_s));
    message.text = Wire::defaultedString(object, "text"_L1);
    // The turn, result and quoted reply are read separately from one another, and each stays empty
    // when it yields no record.
    message.turn = Wire::tolerantRecord(object, "turn"_L1, &AgentTurn::read);
    message.planState = exactPlanState(object.value("planState"_L1));
    message.doneInfo = Wire::tolerantRecord(object, "doneInfo"_L1, &PlanDoneInfo::read);
    message.createdAt = Wire::defaultedString(object, "createdAt"_L1);
    message.replyTo = Wire::tolerantRecord(object, "replyTo"_L1, &ConversationReplyRef::read);
    message.reaction = nonEmptyTrimmed(Wire::tolerantString(object, "reaction"_L1));
    message.reactions = readReactions(object.value("reactions"_L1));
    message.attachments
        = Wire::elementwiseList(object.value("attachments"_L1), &ConversationAttachment::read);
    return message;
}

std::optional<ConversationMessage> ConversationMessage::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<ConversationMessage>(value);
}

ConversationPageRow ConversationPageRow::read(const QJsonValue &value)
{
    const QJsonObject object = Wire::object(value);
    // The divider check comes before the message is read. Otherwise a divider without an id would
    // fail in `ConversationMessage::read` and be counted as a dropped row.
    if (object.value("role"_L1) == u"divider"_s)
        return {};
    return { ConversationMessage::read(object) };
}

ConversationPage ConversationPage::read(const QJsonObject &object)
{
    ConversationPage page;
    const QJsonValue rows = Wire::member(object, "messages"_L1);
    // An undefined value passes this check, and `toArray()` then makes an empty array of it, which
    // gives a page without messages.
    if (!rows.isUndefined() && !rows.isArray())
        throw DecodingError(DecodingError::Kind::typeMismatch, u"messages"_s,
                            u"Expected a list at \"messages\"."_s);
    const QJsonArray array = rows.toArray();
    page.messages.reserve(array.size());
    for (const QJsonValue &row : array) {
        const QJsonObject fields = row.toObject();
        // This runs before the row is decoded, so dividers and rows that fail below count too.
        // Numbers of 0 or less are ignored: rows with 42, 0 and 41 give 41.
        if (const std::optional<qint64> seq = Wire::flexibleInteger(fields.value("seq"_L1));
            seq && *seq > 0 && (!page.firstSeq || *seq < *page.firstSeq))
            page.firstSeq = seq;
        // The try covers a single row, so the loop goes on after a failure. An error thrown
        // outside it, as for "hasMore", leaves the function and fails the page.
        try {
            if (std::optional<ConversationMessage> message = ConversationPageRow::read(row).message)
                page.messages.append(std::move(*message));
        } catch (const DecodingError &) {
            // Each failed row raises the count by one and adds at most one id, so `droppedIds` is
            // never longer than `droppedRows`. `mayHaveDropped` depends on that.
            ++page.droppedRows;
            if (const QJsonValue id = fields.value("id"_L1); id.isString())
                page.droppedIds.append(id.toString());
        }
    }
    page.hasMore = Wire::defaultedBool(object, "hasMore"_L1, false);
    if (page.droppedRows > 0)
        qCWarning(lcConversationRecords, "Left out %d unreadable rows of a page of %d",
                  page.droppedRows, int(array.size()));
    return page;
}

// With 3 dropped rows and 2 known ids, one row is anonymous and could be any message, so the
// answer is true for every id. With 2 and 2, only the listed ids match.
bool ConversationPage::mayHaveDropped(const QString &id) const
{
    return droppedRows > droppedIds.size() || droppedIds.contains(id);
}

// For a page asked with 40, a smallest number of 21 gives 21, while 40 or more gives none. The
// newest page has nothing to compare with and returns its smallest number as it is.
std::optional<qint64> ConversationPage::olderCursor(std::optional<qint64> askedBefore) const
{
    if (!hasMore || !firstSeq)
        return std::nullopt;
    // A cursor that does not go back would ask for this very page again, for ever.
    if (askedBefore && *firstSeq >= *askedBefore)
        return std::nullopt;
    return firstSeq;
}

std::optional<ConversationPage> ConversationPage::fromJson(const QJsonValue &value)
{
    return Wire::readOptional<ConversationPage>(value);
}

} // namespace vesko
