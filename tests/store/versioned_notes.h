#pragma once

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace vesko::test {

// The notes of the loopback fake with real versions, as the service keeps them: a save names the
// version it was made on and is refused with the service's copy when that moved on; the change
// feed lists what changed after a cursor, page by page. A fault hook may spoil any request, before
// or after the service applied it, the way a real network does.
class VersionedNotes
{
public:
    enum class Fault {
        none,
        serverError, // 500, nothing applied
        dropBeforeApply, // the connection drops, nothing applied
        dropAfterApply, // applied, then the connection drops before the answer
        stallBeforeApply, // no answer at all until the client gives up, nothing applied
        stallAfterApply, // applied, then no answer
        malformedAfterApply, // applied, then a 200 whose body is no JSON
        delayedAnswer, // applied, answered late (the client waits)
        unauthorized, // 401: the session expired, nothing applied
        refused, // 400 with the service's envelope: turned down, nothing applied
        gatewayTimeout, // a gateway's 504 without the service's envelope, nothing applied
        // Served as it stands now, and its body held back until `releaseHeld()`: a read asked
        // for before what happens meanwhile.
        heldAnswer,
    };
    // Asked once per request; `none` serves it as it is.
    std::function<Fault(const RecordedRequest &)> fault;
    // Told of each save refused for a stale version whose answer reaches the client, with the
    // copy the refusal carries.
    std::function<void(const RecordedRequest &, const QJsonObject &)> refusedWith;
    std::chrono::milliseconds answerDelay { 300 };

    explicit VersionedNotes(FakeService &service)
    {
        service.on("GET", "/api/notes/changes", [this](const RecordedRequest &request) {
            return serve(request, feed(request));
        });
        service.on("POST", "/api/notes", [this](const RecordedRequest &request) {
            return serve(request, save(request));
        });
    }

    // Writes summaries of note `id` the way the service does, into its copy as it stands, one
    // version further on: "append" adds a tab, "replace" with a tab's id rewrites that tab, and
    // without one the main summary. Each text reads "Summary from " and the template's id. The
    // answer is the note as written and the tab's id; the fault hook may hold it back.
    void writesSummaries(FakeService &service, const QString &id)
    {
        service.on("POST", "/api/notes/" + id.toUtf8() + "/regenerate",
                   [this, id](const RecordedRequest &request) {
                       return serve(request, regenerate(id, request));
                   });
    }

    // Processes recordings the way the service does: the note named by the upload's "noteId"
    // field is written as `processed` makes it, one version further on, and the answer is that
    // note; the fault hook may hold it back.
    void processesRecordings(FakeService &service,
                             std::function<QJsonObject(const QString &id)> processed)
    {
        service.on("POST", "/api/notes/process", [this, processed](const RecordedRequest &request) {
            static const QRegularExpression field("name=\"noteId\"\r\n\r\n([^\r]*)\r\n");
            const QString id = field.match(QString::fromUtf8(request.body)).captured(1);
            QJsonObject note = processed(id);
            note.insert("version", m_notes.value(id).value("version").toInt(0) + 1);
            return serve(request,
                         { FakeReply::json(200, QJsonObject { { "note", note } }),
                           [this, id, note] { store(id, note); } });
        });
    }

    // Adds or replaces a note as another client would, one version further on.
    void put(QJsonObject note)
    {
        const QString id = note.value("id").toString();
        note.insert("version", m_notes.value(id).value("version").toInt(0) + 1);
        store(id, note);
    }

    // The note deleted on one device and saved again from another: a new copy, which the
    // service numbers from 1 again.
    void recreate(QJsonObject note)
    {
        note.insert("version", 1);
        store(note.value("id").toString(), note);
    }

    QJsonObject note(const QString &id) const { return m_notes.value(id); }

    // Writes the body of the answer held back, as it was when it was asked for.
    void releaseHeld()
    {
        if (!m_held)
            return;
        const auto held = std::exchange(m_held, {});
        held->write(m_heldBody);
        held->end();
    }
    bool isHolding() const { return m_held && m_held->isOpen(); }
    int saves() const { return m_saves; }
    int conflicts() const { return m_conflicts; }
    int faults() const { return m_faults; }

private:
    struct Served
    {
        FakeReply reply;
        std::function<void()> apply;
        // The answer reaches the client whole.
        std::function<void()> delivered = {};
    };

    void store(const QString &id, const QJsonObject &note)
    {
        m_notes.insert(id, note);
        m_changed.insert(id, ++m_sequence);
    }

    Served feed(const RecordedRequest &request) const
    {
        const QUrlQuery query(QString::fromUtf8(request.query));
        const qint64 after = query.queryItemValue("cursor").toLongLong();
        const int limit = query.hasQueryItem("limit") ? query.queryItemValue("limit").toInt() : 200;
        QMap<qint64, QString> bySequence;
        for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
            if (*it > after)
                bySequence.insert(*it, it.key());
        }
        QJsonArray notes;
        qint64 cursor = after;
        for (auto it = bySequence.cbegin(); it != bySequence.cend() && notes.size() < limit; ++it) {
            notes.append(m_notes.value(*it));
            cursor = it.key();
        }
        const bool hasMore = bySequence.size() > notes.size();
        if (!hasMore)
            cursor = std::max(cursor, m_sequence);
        return { FakeReply::json(200,
                                 QJsonObject { { "notes", notes },
                                               { "deletedIds", QJsonArray() },
                                               { "cursor", QString::number(cursor) },
                                               { "hasMore", hasMore } }),
                 {} };
    }

    Served save(const RecordedRequest &request)
    {
        QJsonObject sent = request.json();
        const QString id = sent.value("id").toString();
        const QJsonObject current = m_notes.value(id);
        const int version = current.value("version").toInt(0);
        if (!current.isEmpty() && sent.value("baseVersion").toInt(-1) != version) {
            return { FakeReply::json(409,
                                     QJsonObject { { "success", false },
                                                   { "code", "version_conflict" },
                                                   { "error", "Changed elsewhere" },
                                                   { "note", current } }),
                     [this] { ++m_conflicts; },
                     [this, request, current] {
                         if (refusedWith)
                             refusedWith(request, current);
                     } };
        }
        sent.remove("baseVersion");
        sent.insert("version", version + 1);
        return { FakeReply::json(200, QJsonObject { { "success", true }, { "note", sent } }),
                 [this, id, sent] {
                     ++m_saves;
                     store(id, sent);
                 } };
    }

    Served regenerate(const QString &id, const RecordedRequest &request)
    {
        const QJsonObject asked = request.json();
        const QString templateId = asked.value("templateId").toString();
        const QString written = "Summary from " + templateId;
        QJsonObject note = m_notes.value(id);
        QJsonArray tabs = note.value("summaries").toArray();
        QJsonObject answer;
        if (asked.value("mode").toString() == "append") {
            const QString tabId = QStringLiteral("s-%1").arg(m_sequence + 1);
            tabs.append(QJsonObject { { "id", tabId },
                                      { "templateId", templateId },
                                      { "templateName", templateId },
                                      { "content", written } });
            answer.insert("summaryId", tabId);
        } else if (asked.contains("summaryId")) {
            const QString tabId = asked.value("summaryId").toString();
            for (qsizetype i = 0; i < tabs.size(); ++i) {
                QJsonObject tab = tabs.at(i).toObject();
                if (tab.value("id").toString() != tabId)
                    continue;
                tab.insert("templateId", templateId);
                tab.insert("templateName", templateId);
                tab.insert("content", written);
                tabs.replace(i, tab);
            }
            answer.insert("summaryId", tabId);
        } else {
            note.insert("summary", written);
            note.insert("templateId", templateId);
        }
        note.insert("summaries", tabs);
        note.insert("version", note.value("version").toInt(0) + 1);
        answer.insert("note", note);
        return { FakeReply::json(200, answer), [this, id, note] { store(id, note); } };
    }

    FakeReply serve(const RecordedRequest &request, Served served)
    {
        const Fault chosen = fault ? fault(request) : Fault::none;
        if (chosen != Fault::none && chosen != Fault::delayedAnswer && chosen != Fault::unauthorized
            && chosen != Fault::heldAnswer)
            ++m_faults;
        const auto apply = [&] {
            if (served.apply)
                served.apply();
        };
        if ((chosen == Fault::none || chosen == Fault::delayedAnswer) && served.delivered)
            served.delivered();
        switch (chosen) {
        case Fault::none:
            apply();
            return served.reply;
        case Fault::serverError:
            return FakeReply::json(500, QJsonObject { { "error", "Injected failure" } });
        case Fault::unauthorized:
            return FakeReply::json(401, QJsonObject { { "error", "Session expired" } });
        case Fault::refused:
            return FakeReply::json(
                400, QJsonObject { { "success", false }, { "error", "Not accepted" } });
        case Fault::heldAnswer: {
            apply();
            m_held = std::make_shared<LiveBody>();
            m_heldBody
                = served.reply.chunks.isEmpty() ? QByteArray() : served.reply.chunks.first().bytes;
            FakeReply held;
            held.status = served.reply.status;
            held.headers = served.reply.headers;
            held.live = m_held;
            return held;
        }
        case Fault::gatewayTimeout:
            return FakeReply::text(504, "<html>Gateway Time-out</html>", "text/html");
        case Fault::dropBeforeApply:
            return FakeReply::dropMidBody("{\"succ");
        case Fault::dropAfterApply:
            apply();
            return FakeReply::dropMidBody("{\"succ");
        case Fault::stallBeforeApply:
            return FakeReply::stall();
        case Fault::stallAfterApply:
            apply();
            return FakeReply::stall();
        case Fault::malformedAfterApply:
            apply();
            return FakeReply::text(200, "{\"note\": <html>", "application/json");
        case Fault::delayedAnswer: {
            apply();
            FakeReply late = served.reply;
            for (FakeReply::Chunk &chunk : late.chunks)
                chunk.delay = answerDelay;
            return late;
        }
        }
        return served.reply;
    }

    std::shared_ptr<LiveBody> m_held;
    QByteArray m_heldBody;
    QHash<QString, QJsonObject> m_notes;
    QHash<QString, qint64> m_changed;
    qint64 m_sequence = 0;
    int m_saves = 0;
    int m_conflicts = 0;
    int m_faults = 0;
};

} // namespace vesko::test
