#pragma once

#include "recording/meeting_app.h"

#include <QDateTime>
#include <QSet>

#include <map>
#include <vector>

namespace vesko {

// Decides from one detection pass to the next when a meeting started and when it ended. A plain
// value: no clock, no I/O; its owner keeps it and feeds it every pass.
struct MeetingDetectionPolicy
{
    struct Options
    {
        double confirmApp = 0; // seconds in use before a meeting of a known app counts
        double confirmBrowser = 0;
        double confirmOther = 30;
        double endGrace = 20; // seconds without activity before a started meeting ends
    };

    struct Tracked
    {
        MeetingApp app;
        QDateTime since;
        QDateTime lastActive;
        bool started = false;
    };

    struct Event
    {
        enum class Type { Started, Ended };
        Type type;
        MeetingApp app;

        static Event started(MeetingApp app) { return { Type::Started, std::move(app) }; }
        static Event ended(MeetingApp app) { return { Type::Ended, std::move(app) }; }
        friend bool operator==(const Event &, const Event &) = default;
    };

    Options options;
    // Ordered by id, which is the order in which decisions are reported.
    std::map<QString, Tracked> tracked;

    MeetingDetectionPolicy();
    explicit MeetingDetectionPolicy(Options options);

    // `active`: the apps using audio input now, in snapshot order; `audible`: the ids of known
    // apps playing audio now, which keep a started meeting alive but never start one.
    std::vector<Event> update(const std::vector<MeetingApp> &active, const QSet<QString> &audible,
                              const QDateTime &now);

    // Started meetings: known apps first, then browsers, then the others; earliest first
    // within a kind.
    std::vector<MeetingApp> startedMeetings() const;
};

} // namespace vesko
