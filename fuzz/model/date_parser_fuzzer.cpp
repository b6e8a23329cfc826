// Any text as a service date: the parser never crashes, an accepted date writes back to text that
// parses to the same instant, and the labels built from it never fail.
#include "model/note_content.h"

#include <QString>

#include <cstdlib>
#include <cstring>

using namespace vesko;
using namespace vesko::NoteContent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const NoteCalendar utc { QCalendar(), QTimeZone::utc() };
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1741083330123, Qt::UTC);

    const auto date = parseNoteDate(text);
    if (date) {
        if (!date->isValid())
            std::abort();
        const auto again = parseNoteDate(iso8601FractionalString(*date));
        if (date->date().year() >= 1 && date->date().year() <= 9999 && again != date)
            std::abort();
        (void)dayKey(date, utc);
        (void)relativeDayLabel(date, now, utc);
        (void)dateTimeLabel(date, now, utc);
        (void)ordinalDayLabel(*date, utc);
        (void)longDateLabel(date);
    }
    (void)dayKeyLabel(text);
    if (size >= sizeof(double)) {
        double seconds;
        std::memcpy(&seconds, data, sizeof seconds);
        (void)compactDurationLabel(seconds);
        (void)formatDuration(seconds);
    }
    return 0;
}
