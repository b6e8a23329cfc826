#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QWebSocket;
class QWebSocketServer;

namespace vesko::test {

// One frame as the fake provider received it.
struct ProviderFrame
{
    bool isText = false;
    QByteArray data;
    qint64 receivedAtMs = 0; // on the provider's own clock (FakeSpeechProvider::elapsedMs)
};

// One client connection, with everything it sent.
struct ProviderConnection
{
    QString path;
    QString query;
    QList<ProviderFrame> frames;
    qint64 connectedAtMs = 0;
    bool closedByClient = false;
    // The code of the client's close frame, when it sent one.
    std::optional<int> closeCode;
    bool disconnected = false;

    QList<QByteArray> binaryFrames() const;
    QStringList textFrames() const;
    // Every binary frame, one after the other.
    QByteArray audio() const;
};

// A loopback streaming speech-to-text provider speaking both protocols the dictation uses, on
// ws://127.0.0.1 (path "/soniox" or "/assemblyai"). It answers audio with words as the script
// says, ends the stream when the client asks, and can fail in the ways real providers do: an
// error message, a dropped connection, a close with a given code, or a handshake that never
// completes. It records every frame of every connection.
//
// Soniox: the first text frame is the configuration; every `framesPerWord` audio frames the
// previous word turns final and the next one arrives pending; an empty text frame ends the
// stream with the rest made final, then {"finished":true}. AssemblyAI: every word updates turn 0
// unformatted; {"type":"Terminate"} brings the formatted turn, then "Termination".
class FakeSpeechProvider : public QObject
{
    Q_OBJECT
public:
    enum class Protocol { soniox, assemblyai };

    struct Script
    {
        QStringList words = { QStringLiteral("hello"), QStringLiteral("world") };
        int framesPerWord = 2;
        // Only frames with sound (RMS above 1/1000 of full scale) count toward a word.
        bool onlyAudibleFrames = false;
        // Answer the end-of-stream message (otherwise the client's wait runs out).
        bool answerEndOfStream = true;
        // After this many audio frames: the protocol's error message, then a close with 1011.
        std::optional<int> errorAfterFrames;
        // After this many audio frames the connection is dropped without a close frame.
        std::optional<int> dropAfterFrames;
        // After this many audio frames the provider closes with `closeCode`.
        std::optional<int> closeAfterFrames;
        int closeCode = 1000;
        // The first messages of a connection, sent as soon as it opens (or, for Soniox, once the
        // configuration arrived).
        QList<QByteArray> greeting;
    };

    explicit FakeSpeechProvider(QObject *parent = nullptr);
    ~FakeSpeechProvider() override;

    quint16 port() const;
    // "ws://127.0.0.1:<port>/soniox" or ".../assemblyai", with `query` appended when given.
    QUrl url(Protocol protocol, const QString &query = {}) const;

    void setScript(const Script &script) { m_script = script; }
    Script &script() { return m_script; }
    // While stalled, new connections are not accepted: the client's handshake waits.
    void setStalled(bool stalled);

    const QList<std::shared_ptr<ProviderConnection>> &connections() const { return m_records; }
    // The last connection; fails the test when there is none.
    ProviderConnection &last() const;
    // Sends a text message on the connection of that index.
    void send(int connection, const QByteArray &text);

    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Each runs the event loop until the condition holds or the time is up. The frames come from
    // a real microphone, in real time and as late as a loaded audio server starts it: the
    // default leaves plenty of time, and costs nothing when things are quick.
    bool waitForConnections(int count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool waitForBinaryFrames(int count,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool waitForDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(30));

Q_SIGNALS:
    void frameReceived();

private:
    struct Live;
    void onNewConnection();
    void onText(Live *live, const QString &text);
    void onBinary(Live *live, const QByteArray &bytes);
    void sendWord(Live *live);
    void finishStream(Live *live);
    void sendJson(Live *live, const QByteArray &json);

    QWebSocketServer *m_server;
    Script m_script;
    QList<std::shared_ptr<ProviderConnection>> m_records;
    QList<Live *> m_live;
    QElapsedTimer m_clock;
};

} // namespace vesko::test
