#pragma once

#include "../store/store_fixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesko::test {

// One "data:" event of the Ask stream.
inline QByteArray askEvent(const QJsonObject &object)
{
    return "data: " + QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n\n";
}

inline QByteArray textEvent(const QString &text)
{
    return askEvent({ { "text", text } });
}

inline QByteArray conversationEvent(const QString &id)
{
    return askEvent({ { "conversationId", id }, { "title", "A title" } });
}

inline const QByteArray doneEvent = "data: [DONE]\n\n";

// An answer streamed in the given pieces, each `gap` after the one before.
inline FakeReply answerReply(const QList<QByteArray> &events,
                             std::chrono::milliseconds gap = std::chrono::milliseconds(0))
{
    QList<QByteArray> pieces = events;
    pieces.append(doneEvent);
    return FakeReply::events(pieces, gap);
}

// A note with speakers and a title, as the service sends it.
inline QJsonObject meetingJson(const QString &id, const QString &createdAt, const QString &title,
                               const QStringList &speakers = {}, const QJsonObject &more = {})
{
    QJsonArray list;
    for (qsizetype i = 0; i < speakers.size(); ++i)
        list.append(QJsonObject { { "id", QString("s%1").arg(i) }, { "label", speakers.at(i) } });
    QJsonObject extra = more;
    extra.insert("speakers", list);
    return noteJson(id, createdAt, title, extra);
}

// Notes as the service sends them (the fixture's clock reads 2026-03-04 15:00 UTC).
inline QList<Note> notesOf(const QList<QJsonObject> &objects)
{
    QList<Note> notes;
    for (const QJsonObject &object : objects)
        notes.append(*Note::fromJson(object));
    return notes;
}

inline QStringList idsOf(const QList<Note> &notes)
{
    QStringList ids;
    for (const Note &note : notes)
        ids.append(note.id);
    return ids;
}

class AskTest : public StoreTest
{
protected:
    // Once `requests` chat requests were answered and their replies read, moves the manual
    // clock on (the wait for the local answer runs on it).
    bool advanceAfterAnswers(qsizetype requests, std::chrono::milliseconds by)
    {
        if (!waitUntil([&] { return chatRequests().size() >= requests; }))
            return false;
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        clock.advance(by);
        return true;
    }

    QList<RecordedRequest> chatRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : service.requests()) {
            if (request.method == "POST" && request.path.endsWith("/chat"))
                found.append(request);
        }
        return found;
    }
};

} // namespace vesko::test
