#pragma once

#include "model/calendar_event_output.h"
#include "model/slack_message_output.h"
#include "model/tasks_output.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <variant>

namespace vesko {

class JsonWriter;

// The one concrete action an Act plan proposes. On the wire it is one flat object: "kind" and
// the payload's keys side by side.
struct AgentOutput
{
    enum class Kind { email, note, calendarEvent, tasks, slackMessage };

    struct Email
    {
        QStringList to;
        QString subject;
        QString body;
        friend bool operator==(const Email &, const Email &) = default;
    };
    struct Note
    {
        QString title = QStringLiteral("Untitled note");
        QString body;
        friend bool operator==(const Note &, const Note &) = default;
    };

    // In the order of Kind.
    using Payload = std::variant<Email, Note, CalendarEventOutput, TasksOutput, SlackMessageOutput>;
    Payload payload;

    Kind kind() const { return Kind(payload.index()); }
    // The payload of that kind, or null for another kind.
    template<typename T> const T *as() const { return std::get_if<T>(&payload); }

    // Fails with "Unknown output kind …" for a kind it does not know, and with the payload's own
    // error when the payload is refused.
    static AgentOutput read(const QJsonObject &object);
    void writeJson(JsonWriter &writer) const;
    QJsonObject toJson() const;

    // A copy with its main text replaced as given: the e-mail's or note's body, the invitation's
    // description, the Slack message's text. A tasks output comes back unchanged.
    AgentOutput withEditedText(const QString &text) const;

    friend bool operator==(const AgentOutput &, const AgentOutput &) = default;
};

} // namespace vesko
