#pragma once

#include "http_server.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class QWebSocket;
class QWebSocketServer;

namespace vesko::devservice {

// Dictation on the development service: "/api/dictate/stream" grants a session on a loopback
// stand-in for the streaming speech-to-text providers (plain ws://, both protocols), and
// "/api/dictate" transcribes an uploaded clip with a canned text. The stand-in answers audio
// that is not silent with canned words, one about every half second of sound, and ends the
// stream when the client asks. Each grant carries a one-time key that only opens one stream,
// within a minute, as a real provider's temporary key would.
class DevDictation : public QObject
{
    Q_OBJECT
public:
    static inline const QString cannedTranscript
        = QStringLiteral("This is dictated text from the development service.");

    // `provider` is "soniox" or "assemblyai".
    explicit DevDictation(QString provider, QObject *parent = nullptr);
    ~DevDictation() override;

    bool listening() const;
    quint16 port() const;

    HttpResponse grant(const QByteArray &body);
    HttpResponse transcribe(const HttpRequest &request);

private:
    struct Stream;
    void onConnection();
    void onText(Stream *stream, const QString &text);
    void onAudio(Stream *stream, const QByteArray &bytes);
    bool redeem(const QString &key);
    void sendWord(Stream *stream);
    void finish(Stream *stream);

    QString m_provider;
    QWebSocketServer *m_server;
    QHash<QString, QDateTime> m_keys; // one-time keys and when they expire
    QList<Stream *> m_streams;
};

} // namespace vesko::devservice
