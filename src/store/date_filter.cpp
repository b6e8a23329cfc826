#include "store/date_filter.h"

#include "model/note_content.h"

using namespace vesko::NoteContent;

namespace vesko {

QString DateFilter::rawValue(Preset preset)
{
    switch (preset) {
    case Preset::all:
        return QStringLiteral("all");
    case Preset::today:
        return QStringLiteral("today");
    case Preset::yesterday:
        return QStringLiteral("yesterday");
    case Preset::last7:
        return QStringLiteral("last7");
    case Preset::last30:
        return QStringLiteral("last30");
    case Preset::custom:
        return QStringLiteral("custom");
    }
    return {};
}

std::optional<DateFilter::Preset> DateFilter::presetFromRawValue(QStringView raw)
{
    for (Preset preset : allPresets) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

QString DateFilter::presetLabel(Preset preset)
{
    switch (preset) {
    case Preset::all:
        return QStringLiteral("All dates");
    case Preset::today:
        return QStringLiteral("Today");
    case Preset::yesterday:
        return QStringLiteral("Yesterday");
    case Preset::last7:
        return QStringLiteral("Last 7 days");
    case Preset::last30:
        return QStringLiteral("Last 30 days");
    case Preset::custom:
        return QStringLiteral("Custom range");
    }
    return {};
}

QString DateFilter::label() const
{
    if (preset != Preset::custom)
        return presetLabel(preset);
    if (customStart && customEnd) {
        if (*customStart == *customEnd)
            return dayKeyLabel(*customStart);
        return dayKeyLabel(*customStart) + QStringLiteral(" \u2013 ") + dayKeyLabel(*customEnd);
    }
    if (customStart)
        return QStringLiteral("From ") + dayKeyLabel(*customStart);
    if (customEnd)
        return QStringLiteral("Until ") + dayKeyLabel(*customEnd);
    return QStringLiteral("Custom range");
}

std::pair<std::optional<QString>, std::optional<QString>>
DateFilter::dayBounds(const QDateTime &now, const NoteCalendar &calendar) const
{
    const QDateTime local = calendar.inZone(now);
    const auto daysBack = [&](int days) { return dayKey(local.addDays(-days), calendar); };
    switch (preset) {
    case Preset::all:
        return { std::nullopt, std::nullopt };
    case Preset::today:
        return { daysBack(0), daysBack(0) };
    case Preset::yesterday:
        return { daysBack(1), daysBack(1) };
    case Preset::last7:
        return { daysBack(6), daysBack(0) };
    case Preset::last30:
        return { daysBack(29), daysBack(0) };
    case Preset::custom:
        return { customStart, customEnd ? customEnd : customStart };
    }
    return { std::nullopt, std::nullopt };
}

bool DateFilter::matches(const Note &note, const QDateTime &now, const NoteCalendar &calendar) const
{
    if (preset == Preset::all)
        return true;
    const QString key = dayKey(parseNoteDate(note.createdAt), calendar);
    if (preset == Preset::custom) {
        if (!customStart)
            return true;
        if (!customEnd)
            return key == *customStart;
        return *customStart <= key && key <= *customEnd;
    }
    const auto [start, end] = dayBounds(now, calendar);
    if (!start || !end)
        return true;
    return *start <= key && key <= *end;
}

} // namespace vesko
