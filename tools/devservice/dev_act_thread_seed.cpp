/*
 * Writes a fixed conversation into a DevAgent for one user: two attachments first, then the
 * messages that carry or quote them. It goes through addAttachment() and addMessage(), which
 * return the record with its new id, and later messages are built from those returned records. The
 * agent keeps messages in the order they are added, whatever their dates, so the calls have to run
 * from oldest to newest.
 */
#include "dev_act_thread_seed.h"

#include "dev_agent.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace vesko::devservice {

using namespace Qt::StringLiterals;

namespace {

// The fixtures are a few kilobytes; the limit only keeps a wrong file from being read whole.
QByteArray fixture(const QString &name)
{
    // A resource that can't be opened gives empty data, and the attachment is then still added,
    // with a size of 0. The read stops at 1 MiB (1 << 20 bytes).
    QFile file(u":/devservice/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1 << 20);
}

QDateTime at(const QDateTime &now, int daysAgo, int hour, int minute)
{
    // Counts calendar days in local time and converts to UTC last, so the history shows sensible
    // hours wherever it runs. With `now` on 5 March local time, (3, 9, 12) is 2 March at 09:12
    // local.
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date().addDays(-daysAgo), QTime(hour, minute)).toUTC();
}

QJsonObject text(const QString &role, const QString &words)
{
    return { { u"role"_s, role }, { u"text"_s, words } };
}

} // namespace

void seedActThread(DevAgent &agent, const QString &userId, const QDateTime &now)
{
    // The size comes from the data, but the agent does not look into the picture, so its width and
    // height are given here.
    const QJsonObject photo = agent.addAttachment(userId,
                                                  { { u"kind"_s, u"image"_s },
                                                    { u"name"_s, u"Whiteboard.jpg"_s },
                                                    { u"mime"_s, u"image/jpeg"_s },
                                                    { u"width"_s, 640 },
                                                    { u"height"_s, 480 } },
                                                  fixture(u"act_whiteboard.jpg"_s));
    const QJsonObject pdf = agent.addAttachment(userId,
                                                { { u"kind"_s, u"file"_s },
                                                  { u"name"_s, u"Launch agenda.pdf"_s },
                                                  { u"mime"_s, u"application/pdf"_s } },
                                                fixture(u"act_agenda.pdf"_s));

    agent.addMessage(userId, text(u"user"_s, u"What did we decide in Monday's sync?"_s),
                     at(now, 3, 9, 12));
    QJsonObject summary = text(u"assistant"_s,
                               u"Here is what the team agreed on Monday.\n\n"
                               u"The beta ships next Monday, and Ada owns the launch e-mail.\n\n"
                               u"Want me to draft that e-mail now?"_s);
    // Reactions are keyed by part number as text, counted from 0 and in the form patchMessage()
    // writes, so "1" is the paragraph about the beta.
    summary.insert(u"reactions"_s, QJsonObject { { u"1"_s, u"\u2764\uFE0F"_s } });
    // Keeps the stored copy, because only that one has the id the reply below needs.
    summary = agent.addMessage(userId, summary, at(now, 3, 9, 13));

    QJsonObject board = text(u"user"_s, u"Here is the whiteboard from today."_s);
    board.insert(u"attachments"_s, QJsonArray { photo });
    agent.addMessage(userId, board, at(now, 2, 14, 40));
    QJsonObject seen = text(u"assistant"_s,
                            u"Thanks! I can see three groups: planning, design and open "
                            u"questions.\n\nShall I turn the planning column into tasks?"_s);
    seen.insert(u"reactions"_s, QJsonObject { { u"0"_s, u"\U0001F44D"_s } });
    agent.addMessage(userId, seen, at(now, 2, 14, 41));

    QJsonObject agenda = text(u"user"_s, u"And the agenda for Thursday."_s);
    agenda.insert(u"attachments"_s, QJsonArray { pdf });
    agenda.insert(u"reactions"_s, QJsonObject { { u"0"_s, u"\u2705"_s } });
    agent.addMessage(userId, agenda, at(now, 1, 10, 5));
    agent.addMessage(userId,
                     text(u"assistant"_s,
                          u"Got it: three items, the beta first.\n\nAsk me about Thursday any "
                          u"time and I'll use it."_s),
                     at(now, 1, 10, 6));

    // A reply to the summary of three days ago, quoting its last part.
    QJsonObject reply = text(u"user"_s, u"Yes, draft the launch e-mail too."_s);
    reply.insert(u"replyTo"_s,
                 QJsonObject { { u"id"_s, summary.value(u"id"_s) },
                               { u"role"_s, u"assistant"_s },
                               { u"text"_s, u"Want me to draft that e-mail now?"_s } });
    // Two hours ago stays after yesterday's 10:06 even when `now` is just past midnight, as that
    // gives about 22:00 yesterday. The answer follows 60 seconds later.
    agent.addMessage(userId, reply, now.addSecs(-2 * 3600).toUTC());
    agent.addMessage(userId,
                     text(u"assistant"_s,
                          u"Sure. Ask me to draft an e-mail when you're ready and I'll start "
                          u"from what you decided."_s),
                     now.addSecs(-2 * 3600 + 60).toUTC());
}

} // namespace vesko::devservice
