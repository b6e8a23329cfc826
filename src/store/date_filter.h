#pragma once

#include "model/note_content.h"
#include "model/note_record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace vesko {

// The day range the notes list is narrowed to. Days are day keys ("2026-03-02"), so that the
// comparison of two days is a comparison of texts.
struct DateFilter
{
    enum class Preset { all, today, yesterday, last7, last30, custom };
    static constexpr Preset allPresets[] = { Preset::all,   Preset::today,  Preset::yesterday,
                                             Preset::last7, Preset::last30, Preset::custom };

    Preset preset = Preset::all;
    std::optional<QString> customStart;
    std::optional<QString> customEnd;

    static QString rawValue(Preset preset);
    static std::optional<Preset> presetFromRawValue(QStringView raw);
    // The label of a preset in a menu; the custom one is "Custom range".
    static QString presetLabel(Preset preset);

    QString label() const;
    // (start, end) as day keys of the calendar's days.
    std::pair<std::optional<QString>, std::optional<QString>>
    dayBounds(const QDateTime &now, const NoteContent::NoteCalendar &calendar) const;
    bool matches(const Note &note, const QDateTime &now,
                 const NoteContent::NoteCalendar &calendar) const;

    friend bool operator==(const DateFilter &, const DateFilter &) = default;
};

} // namespace vesko
