#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QJsonObject;

namespace vesko {

class JsonWriter;

// The payload of a calendar invitation output; it shares its JSON object with the output's
// "kind". The start is a wall-clock time ("YYYY-MM-DDTHH:MM") in the zone named by `timeZone`.
struct CalendarEventOutput
{
    QString title = QStringLiteral("Meeting");
    QString start;
    qint64 durationMinutes = 30;
    QString timeZone;
    QStringList attendees;
    QString description;
    std::optional<QString> location;
    bool videoCall = true;

    // Fails with "Unusable calendar start or zone" when the start does not read as a real local
    // time or the zone is blank; everything else is normalised.
    static CalendarEventOutput read(const QJsonObject &object);
    // "kind" first, then every key of the payload, into an object the caller has opened.
    void writeMembers(JsonWriter &writer) const;

    friend bool operator==(const CalendarEventOutput &, const CalendarEventOutput &) = default;
};

} // namespace vesko
