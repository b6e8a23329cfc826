/*
 * Converts a proposed action between its flat JSON object and the typed payload held in the
 * variant. Reading chooses the payload by the "kind" string, writing by the alternative the
 * variant holds. The calendar, tasks and Slack payloads read and write their own keys, while
 * e-mail and note are handled here. Text edits go through a copy, so an output already held
 * elsewhere stays as it was.
 */
#include "model/agent_output.h"

#include "model/json_writer.h"
#include "model/wire_reader.h"

namespace vesko {

using namespace Qt::StringLiterals;

AgentOutput AgentOutput::read(const QJsonObject &object)
{
    const QString kind = Wire::mandatoryString(object, "kind"_L1);
    // Read for every kind before the kind is looked at, so a bad body fails any output.
    const QString body = Wire::defaultedString(object, "body"_L1);
    if (kind == u"email") {
        Email email;
        email.to = Wire::defaultedOptionalStringList(object, "to"_L1).value_or(QStringList());
        email.subject = Wire::defaultedString(object, "subject"_L1);
        email.body = body;
        return { email };
    }
    if (kind == u"note")
        return { Note { Wire::defaultedString(object, "title"_L1, u"Untitled note"_s), body } };
    if (kind == u"calendar_event")
        return { CalendarEventOutput::read(object) };
    // Tasks, like the calendar and Slack kinds, gets the whole object because its keys lie beside
    // "kind"; the body read above is then unused.
    if (kind == u"tasks")
        return { TasksOutput::read(object) };
    if (kind == u"slack_message")
        return { SlackMessageOutput::read(object) };
    // A new kind needs a branch here and in writeJson, and the same position in Kind and Payload,
    // since kind() casts the variant's index.
    throw DecodingError::dataCorrupted(u"kind"_s, u"Unknown output kind "_s + kind);
}

void AgentOutput::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    if (const Email *email = as<Email>()) {
        Wire::field(writer, "kind"_L1, u"email"_s);
        Wire::field(writer, "to"_L1, email->to);
        Wire::field(writer, "subject"_L1, email->subject);
        Wire::field(writer, "body"_L1, email->body);
    } else if (const Note *note = as<Note>()) {
        Wire::field(writer, "kind"_L1, u"note"_s);
        Wire::field(writer, "title"_L1, note->title);
        Wire::field(writer, "body"_L1, note->body);
    } else if (const auto *event = as<CalendarEventOutput>()) {
        // Writes "kind" itself, into the object opened above, so adding the key here would
        // duplicate it.
        event->writeMembers(writer);
    } else if (const auto *tasks = as<TasksOutput>()) {
        tasks->writeMembers(writer);
    } else if (const auto *message = as<SlackMessageOutput>()) {
        message->writeMembers(writer);
    }
    writer.endObject();
}

QJsonObject AgentOutput::toJson() const
{
    return Wire::toObject(*this);
}

AgentOutput AgentOutput::withEditedText(const QString &text) const
{
    AgentOutput edited = *this;
    if (auto *email = std::get_if<Email>(&edited.payload))
        email->body = text;
    else if (auto *note = std::get_if<Note>(&edited.payload))
        note->body = text;
    else if (auto *event = std::get_if<CalendarEventOutput>(&edited.payload))
        event->description = text;
    else if (auto *message = std::get_if<SlackMessageOutput>(&edited.payload))
        message->text = text;
    return edited;
}

} // namespace vesko
