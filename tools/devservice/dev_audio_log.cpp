/*
 * Keeps a bounded list of the audio answers sent and gives it back as JSON. record() needs the
 * finished response, since it reads the status, the body length and the Content-Range header from
 * it; list() then filters the entries by user and, if asked, by note.
 */
#include "dev_audio_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vesko::devservice {

namespace {

// The log of one service run stays small: the oldest entries go first.
constexpr qsizetype kEntriesKept = 2000;

} // namespace

void DevAudioLog::record(const QString &userId, const QString &noteId, const HttpRequest &request,
                         const HttpResponse &response, qint64 size)
{
    Entry entry;
    entry.userId = userId;
    entry.noteId = noteId;
    entry.range = request.header("range");
    entry.status = response.status;
    entry.length = response.bodyLength;
    QByteArray contentRange;
    for (const auto &[name, value] : response.headers) {
        if (name.compare("Content-Range", Qt::CaseInsensitive) == 0)
            contentRange = value;
    }
    static const QRegularExpression first(QStringLiteral(R"(^bytes (\d+)-)"));
    const auto match = first.match(QString::fromLatin1(contentRange));
    entry.first = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    entry.size = size;
    m_entries.append(entry);
    if (m_entries.size() > kEntriesKept)
        m_entries.remove(0, m_entries.size() - kEntriesKept);
}

HttpResponse DevAudioLog::list(const QString &userId, const HttpRequest &request) const
{
    const QString noteId = request.query.queryItemValue(QStringLiteral("noteId"));
    QJsonArray requests;
    for (const Entry &entry : m_entries) {
        // Entries of other users are left out even when the note id matches; an empty or missing
        // noteId selects all of the user's notes. The order stays oldest first.
        if (entry.userId != userId || (!noteId.isEmpty() && entry.noteId != noteId))
            continue;
        requests.append(QJsonObject { { QStringLiteral("noteId"), entry.noteId },
                                      { QStringLiteral("range"), QString::fromLatin1(entry.range) },
                                      { QStringLiteral("status"), entry.status },
                                      { QStringLiteral("first"), double(entry.first) },
                                      { QStringLiteral("length"), double(entry.length) },
                                      { QStringLiteral("size"), double(entry.size) } });
    }
    HttpResponse response;
    response.setHeader("Content-Type", "application/json");
    response.body = QJsonDocument(QJsonObject { { QStringLiteral("requests"), requests } })
                        .toJson(QJsonDocument::Compact);
    return response;
}

} // namespace vesko::devservice
