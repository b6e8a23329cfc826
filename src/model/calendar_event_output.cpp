/*
 * Normalises a calendar invitation from loosely typed JSON and writes it back in a fixed key
 * order. Only an unusable start or a blank zone stops the reading; other fields fall back to
 * defaults or are brought into range.
 */
#include "model/calendar_event_output.h"

#include "model/invite_formatting.h"
#include "model/json_writer.h"
#include "model/user_characters.h"
#include "model/wire_reader.h"

#include <cmath>

namespace vesko {

using namespace Qt::StringLiterals;

CalendarEventOutput CalendarEventOutput::read(const QJsonObject &object)
{
    const QString start = trimmedOfSpaces(Wire::defaultedString(object, "start"_L1));
    const QString timeZone = trimmedOfSpaces(Wire::defaultedString(object, "timeZone"_L1));
    // The zone is only checked for being blank here, not for naming a known time zone.
    if (!InviteFormatting::localParts(start) || timeZone.isEmpty())
        throw DecodingError::dataCorrupted(u"start"_s, u"Unusable calendar start or zone"_s);

    CalendarEventOutput event;
    if (const std::optional<double> minutes = Wire::tolerantNumber(object, "durationMinutes"_L1)) {
        // Clamped as a double first, so that no huge value reaches the integer.
        const double rounded = std::round(*minutes);
        // Gives whole minutes from 5 to 720: 3.2 becomes 5, 47.6 becomes 48 and 100000 becomes
        // 720. Without a number the default of 30 stays.
        event.durationMinutes = rounded < 5 ? 5 : qint64(std::min(rounded, 720.0));
    }
    event.location = nonEmptyTrimmed(Wire::tolerantString(object, "location"_L1));
    event.title = nonEmptyTrimmed(Wire::tolerantString(object, "title"_L1)).value_or(u"Meeting"_s);
    // Sixteen characters reach exactly to the minutes, so anything after them is cut off.
    event.start = firstCharacters(start, 16);
    event.timeZone = timeZone;
    event.attendees = Wire::tolerantStringList(object, "attendees"_L1).value_or(QStringList());
    event.description = Wire::tolerantString(object, "description"_L1).value_or(QString());
    // Needs the location set above: a place turns the video call off even when the JSON asks for
    // one.
    event.videoCall
        = event.location ? false : Wire::tolerantBool(object, "videoCall"_L1).value_or(true);
    return event;
}

void CalendarEventOutput::writeMembers(JsonWriter &writer) const
{
    Wire::field(writer, "kind"_L1, u"calendar_event"_s);
    Wire::field(writer, "title"_L1, title);
    Wire::field(writer, "start"_L1, start);
    Wire::field(writer, "durationMinutes"_L1, durationMinutes);
    Wire::field(writer, "timeZone"_L1, timeZone);
    Wire::field(writer, "attendees"_L1, attendees);
    Wire::field(writer, "description"_L1, description);
    Wire::field(writer, "location"_L1, location);
    Wire::field(writer, "videoCall"_L1, videoCall);
}

} // namespace vesko
