#include "update/relative_time.h"

#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace vesko {

QString relativeTime(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    // Seconds into the past are negative offsets ("5 minutes ago"), into the future positive.
    const qint64 seconds = now.secsTo(date);
    const qint64 magnitude = std::llabs(seconds);
    const int sign = seconds < 0 ? -1 : 1;
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour;

    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    qint64 count = magnitude;
    if (magnitude >= 365 * day) {
        unit = UDAT_REL_UNIT_YEAR;
        count = magnitude / (365 * day);
    } else if (magnitude >= 30 * day) {
        unit = UDAT_REL_UNIT_MONTH;
        count = magnitude / (30 * day);
    } else if (magnitude >= 7 * day) {
        unit = UDAT_REL_UNIT_WEEK;
        count = magnitude / (7 * day);
    } else if (magnitude >= day) {
        unit = UDAT_REL_UNIT_DAY;
        count = magnitude / day;
    } else if (magnitude >= hour) {
        unit = UDAT_REL_UNIT_HOUR;
        count = magnitude / hour;
    } else if (magnitude >= minute) {
        unit = UDAT_REL_UNIT_MINUTE;
        count = magnitude / minute;
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // format() takes the named form where the language has one (yesterday, last week);
    // formatNumeric() never would.
    formatter.format(double(sign * count), unit, text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace vesko
