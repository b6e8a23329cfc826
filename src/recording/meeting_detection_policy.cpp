/*
 * Turns successive passes over the apps using audio into started and ended events. update() first
 * refreshes the tracked map from its two inputs, then walks the map once to confirm, drop or end
 * entries; startedMeetings() reads what that walk left. Ages are measured against the time passed
 * in, so passes must come in time order.
 */
#include "recording/meeting_detection_policy.h"

#include <algorithm>
#include <cmath>

namespace vesko {

namespace {

// Seconds from `from` to `to`; NaN when either date is invalid, which compares below every
// threshold.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return std::nan("");
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

MeetingDetectionPolicy::MeetingDetectionPolicy()
    : options(Options())
{
}

MeetingDetectionPolicy::MeetingDetectionPolicy(Options options)
    : options(options)
{
}

std::vector<MeetingDetectionPolicy::Event>
MeetingDetectionPolicy::update(const std::vector<MeetingApp> &active, const QSet<QString> &audible,
                               const QDateTime &now)
{
    QSet<QString> seen;
    for (const MeetingApp &app : active) {
        // A repeated id counts once, and its first entry in the snapshot wins.
        if (seen.contains(app.id))
            continue;
        seen.insert(app.id);
        auto it = tracked.find(app.id);
        if (it != tracked.end())
            it->second.lastActive = now;
        else
            tracked.emplace(app.id, Tracked { app, now, now, false });
    }

    for (const QString &id : audible) {
        auto it = tracked.find(id);
        // Sound alone does not help a pending entry: without audio input in this pass the walk
        // below erases it.
        if (it != tracked.end() && it->second.started)
            it->second.lastActive = now;
    }

    // std::map keeps the ids in ascending order of their UTF-16 code units, which for the plain
    // ASCII ids is their code-point order.
    std::vector<Event> events;
    for (auto it = tracked.begin(); it != tracked.end();) {
        Tracked &entry = it->second;
        if (seen.contains(it->first)) {
            if (!entry.started) {
                double threshold = options.confirmOther;
                if (entry.app.kind == MeetingApp::Kind::App)
                    threshold = options.confirmApp;
                else if (entry.app.kind == MeetingApp::Kind::Browser)
                    threshold = options.confirmBrowser;
                // With confirmOther at 30, an app first seen at 0 s and present in each pass
                // starts on the first pass at 30 s or later. A threshold of 0 starts it on the
                // pass that first sees it.
                if (secondsBetween(entry.since, now) >= threshold) {
                    entry.started = true;
                    events.push_back(Event::started(entry.app));
                }
            }
            ++it;
            continue;
        }
        // One missed pass forgets a pending entry, so its confirmation begins again from zero.
        if (!entry.started) {
            it = tracked.erase(it);
            continue;
        }
        // With endGrace at 20, a meeting last active at 100 s is kept at 119 s and ended at 120 s.
        if (secondsBetween(entry.lastActive, now) >= options.endGrace) {
            events.push_back(Event::ended(entry.app));
            it = tracked.erase(it);
            continue;
        }
        ++it;
    }
    return events;
}

std::vector<MeetingApp> MeetingDetectionPolicy::startedMeetings() const
{
    std::vector<const Tracked *> started;
    for (const auto &[id, entry] : tracked) {
        if (entry.started)
            started.push_back(&entry);
    }
    // The order of kinds is the declaration order of the enum. Equal start times keep the map's id
    // order, because the sort is stable.
    std::stable_sort(started.begin(), started.end(), [](const Tracked *a, const Tracked *b) {
        if (a->app.kind != b->app.kind)
            return int(a->app.kind) < int(b->app.kind);
        return a->since < b->since;
    });
    std::vector<MeetingApp> apps;
    for (const Tracked *entry : started)
        apps.push_back(entry->app);
    return apps;
}

} // namespace vesko
