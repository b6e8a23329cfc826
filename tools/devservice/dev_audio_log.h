#pragma once

#include "http_server.h"

#include <QList>
#include <QString>

namespace vesko::devservice {

// What the development service sent of notes' audio, so that an end-to-end check can tell real
// streaming from a player that only simulates: every request for a note's audio, with its Range
// header, the answer's status, the first byte sent and the file's size. Read back, for the
// account's own notes, at "GET /api/dev/audio-requests?noteId=<id>".
class DevAudioLog
{
public:
    void record(const QString &userId, const QString &noteId, const HttpRequest &request,
                const HttpResponse &response, qint64 size);
    HttpResponse list(const QString &userId, const HttpRequest &request) const;

private:
    struct Entry
    {
        QString userId;
        QString noteId;
        QByteArray range;
        int status = 0;
        qint64 first = 0;
        qint64 length = 0;
        qint64 size = 0;
    };
    QList<Entry> m_entries;
};

} // namespace vesko::devservice
