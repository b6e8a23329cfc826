/*
 * Makes up the result a tool would report for a plan's output, without contacting any tool. The
 * output's kind picks the shape: an invitation, a set of created tasks or, for anything else, a
 * post to #general. Only the tasks branch writes into the output and uses the running task number,
 * which lives in the object and so keeps counting across calls.
 */
#include "dev_plan_results.h"

#include <QDateTime>
#include <QJsonArray>

namespace vesko::devservice {

using namespace Qt::StringLiterals;

namespace {

struct Tracker
{
    QString name;
    QString prefix; // of the tracker's own task references
    QString taskUrl; // %1: the reference
};

// An unknown or empty provider falls through to Linear, so the caller has a usable prefix and
// address in any case.
Tracker trackerOf(const QString &provider)
{
    if (provider == u"jira")
        return { u"Jira"_s, u"VES"_s, u"https://vesko-dev.atlassian.net/browse/%1"_s };
    if (provider == u"asana")
        return { u"Asana"_s, u"T"_s, u"https://app.asana.com/0/1/%1"_s };
    if (provider == u"github")
        return { u"GitHub"_s, u"#"_s, u"https://github.com/vesko/app/issues/%1"_s };
    return { u"Linear"_s, u"ENG-"_s, u"https://linear.app/vesko-dev/issue/%1"_s };
}

} // namespace

QJsonObject DevPlanResults::carryOut(QJsonObject &output)
{
    const QString kind = output.value(u"kind"_s).toString();
    const QString time = QDateTime::currentDateTime().toString(u"h:mm AP"_s);
    if (kind == u"calendar_event")
        return { { u"label"_s, QString(u"Invitation sent \u00B7 "_s + time) },
                 { u"confirmation"_s, u"Sent the invitation."_s },
                 { u"url"_s, u"https://calendar.google.com/calendar/r"_s },
                 { u"joinUrl"_s, u"https://meet.example.com/abc-defg-hij"_s } };
    if (kind == u"tasks") {
        const Tracker tracker = trackerOf(output.value(u"provider"_s).toString());
        QJsonArray created;
        QJsonArray links;
        for (const QJsonValue &item : output.value(u"items"_s).toArray()) {
            // One counter serves all trackers: an Asana task followed by a Linear one gives T1 and
            // ENG-2.
            const QString number = QString::number(m_nextTask++);
            const QString ref = tracker.prefix + number;
            // GitHub's address takes the bare number: task 7 has the reference #7 but ends in
            // /issues/7, because a # would start a URL fragment.
            const QString url = tracker.taskUrl.arg(tracker.prefix == u"#" ? number : ref);
            created.append(QJsonObject { { u"title"_s, item.toObject().value(u"title"_s) },
                                         { u"ref"_s, ref },
                                         { u"url"_s, url } });
            links.append(QJsonObject { { u"label"_s, ref }, { u"url"_s, url } });
        }
        output.insert(u"created"_s, created);
        const QString count = created.size() == 1 ? u"1 task"_s : u"%1 tasks"_s.arg(created.size());
        QJsonObject info {
            { u"label"_s,
              QString(u"Created "_s + count + u" in "_s + tracker.name + u" \u00B7 "_s + time) },
            { u"confirmation"_s, QString(u"Created "_s + count + u" in "_s + tracker.name + u'.') },
            { u"links"_s, links }
        };
        // An empty list has no first task to open, so the label says "0 tasks" and no url is
        // given.
        if (!created.isEmpty())
            info.insert(u"url"_s, created.first().toObject().value(u"url"_s));
        return info;
    }
    return { { u"label"_s, QString(u"Posted to #general \u00B7 "_s + time) },
             { u"confirmation"_s, u"Posted to #general."_s },
             { u"url"_s, u"https://example.slack.com/archives/C1"_s } };
}

} // namespace vesko::devservice
