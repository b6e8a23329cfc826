#pragma once

#include "../store/store_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vesko::test {

// A note of the user's own with a transcript, as the service sends it.
inline QJsonObject ownNote(const QString &id, const QString &createdAt,
                           const QString &title = QStringLiteral("Weekly sync"),
                           const QJsonObject &more = {})
{
    QJsonObject note = noteJson(id, createdAt, title, more);
    if (!more.contains("transcript"))
        note.insert(
            "transcript",
            QJsonArray { QJsonObject {
                { "speakerId", "s1" }, { "start", 0 }, { "end", 4 }, { "text", "Hello" } } });
    return note;
}

} // namespace vesko::test
