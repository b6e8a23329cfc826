/*
 * Reads and writes the JSON form of a Slack message and of the channel or person it is addressed
 * to. Reading a message is mostly tolerant: a missing or mistyped member falls back to a default,
 * and only a blank text makes it throw. SlackDestination::read and Posted::read do throw on bad
 * input, but Wire::tolerantRecord catches that inside a message, which then simply lacks the
 * channel or the posted URL.
 */
#include "model/slack_message_output.h"

#include "model/json_writer.h"
#include "model/wire_reader.h"

namespace vesko {

using namespace Qt::StringLiterals;

std::optional<SlackDestination::Kind> SlackDestination::kindFromRawValue(QStringView raw)
{
    if (raw == u"channel")
        return Kind::channel;
    if (raw == u"dm")
        return Kind::dm;
    return std::nullopt;
}

QString SlackDestination::rawValue(Kind kind)
{
    return kind == Kind::dm ? u"dm"_s : u"channel"_s;
}

SlackDestination SlackDestination::read(const QJsonObject &object)
{
    SlackDestination destination;
    // A line break at either end of the id survives this trim, whereas the name loses it.
    destination.id = trimmedOfSpaces(Wire::tolerantString(object, "id"_L1).value_or(QString()));
    destination.name = trimmedPlain(Wire::tolerantString(object, "name"_L1).value_or(QString()));
    const std::optional<Kind> type
        = kindFromRawValue(Wire::tolerantString(object, "type"_L1).value_or(QString()));
    // The type has no fallback: "DM" or a missing type, read as an empty string, refuses the whole
    // destination. The error names "id" whichever of the three was at fault.
    if (destination.id.isEmpty() || destination.name.isEmpty() || !type)
        throw DecodingError::dataCorrupted(u"id"_s, u"Unusable Slack destination"_s);
    destination.type = *type;
    return destination;
}

void SlackDestination::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::field(writer, "id"_L1, id);
    Wire::field(writer, "name"_L1, name);
    Wire::field(writer, "type"_L1, rawValue(type));
    writer.endObject();
}

SlackMessageOutput::Posted SlackMessageOutput::Posted::read(const QJsonObject &object)
{
    return Posted { Wire::defaultedOptionalString(object, "url"_L1) };
}

void SlackMessageOutput::Posted::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    Wire::fieldIfPresent(writer, "url"_L1, url);
    writer.endObject();
}

SlackMessageOutput SlackMessageOutput::read(const QJsonObject &object)
{
    SlackMessageOutput output;
    output.text = Wire::tolerantString(object, "text"_L1).value_or(QString());
    // The trimmed copy only decides whether the text is blank; the stored text keeps its outer
    // white space.
    if (trimmedPlain(output.text).isEmpty())
        throw DecodingError::dataCorrupted(u"text"_s, u"A Slack message needs text"_s);
    const QString connectionId
        = trimmedOfSpaces(Wire::tolerantString(object, "connectionId"_L1).value_or(QString()));
    if (!connectionId.isEmpty())
        output.connectionId = connectionId;
    output.channel = Wire::tolerantRecord(object, "channel"_L1, &SlackDestination::read);
    output.channelName
        = trimmedPlain(Wire::tolerantString(object, "channelName"_L1).value_or(QString()));
    // Needs the channel read above: a blank or missing channelName borrows the destination's name.
    if (output.channelName.isEmpty() && output.channel)
        output.channelName = output.channel->name;
    // A "posted" object without a url leaves postedUrl empty, just as a missing "posted" does.
    if (auto posted = Wire::tolerantRecord(object, "posted"_L1, &Posted::read))
        output.postedUrl = posted->url;
    return output;
}

void SlackMessageOutput::writeMembers(JsonWriter &writer) const
{
    // The _s suffix makes a QString; the overload for a plain literal is deleted and would not
    // compile.
    Wire::field(writer, "kind"_L1, u"slack_message"_s);
    Wire::field(writer, "connectionId"_L1, connectionId);
    writer.key("channel"_L1);
    if (channel)
        channel->writeJson(writer);
    else
        writer.null();
    Wire::field(writer, "channelName"_L1, channelName);
    Wire::field(writer, "text"_L1, text);
    if (postedUrl) {
        writer.key("posted"_L1);
        Posted { postedUrl }.writeJson(writer);
    }
}

} // namespace vesko
