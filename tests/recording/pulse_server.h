#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace vesko::testing {

// The real audio server the tests run against (found through PULSE_SERVER or XDG_RUNTIME_DIR),
// driven with pactl and the pulseaudio-utils players. Everything a test loads or changes is
// undone when the object goes: modules unloaded, default devices restored, processes killed.
class PulseServer
{
public:
    PulseServer();
    ~PulseServer();

    bool isAvailable() const { return m_available; }
    QString defaultSink() const;
    QString defaultSource() const;
    void setDefaultSink(const QString &name);
    void setDefaultSource(const QString &name);

    // Loads a module for the life of this object; returns its index, or -1.
    int loadModule(const QString &name, const QStringList &arguments);
    void unloadModule(int index);

    // A process that records from `device` (a fake meeting app on the microphone).
    QProcess *startRecorder(const QStringList &properties, const QString &device = {},
                            const QString &program = QStringLiteral("parec"));
    // Plays `seconds` of a sine (float samples, 48 kHz stereo unless told) of the given amplitude
    // into `sink`.
    QProcess *playTone(double seconds, double amplitude, const QStringList &properties = {},
                       const QString &sink = {}, double frequency = 1000, int rate = 48000,
                       int channels = 2, int latencyMs = 0);
    void stop(QProcess *process);

    // A microphone of the given format, made of what PulseAudio and PipeWire's pulse server both
    // offer: a null sink of that format fed by a tone player (of silence for an amplitude of 0),
    // and a remapped source over its monitor, which is no monitor itself and so counts as a
    // microphone. It delivers in real time, a few hundredths of a second at a time.
    struct Microphone
    {
        int sink = -1;
        int source = -1;
        QProcess *player = nullptr;
    };
    Microphone loadMicrophone(const QString &name, int rate = 48000, int channels = 1,
                              double amplitude = 0.5);
    void unloadMicrophone(const Microphone &microphone);
    // A silent microphone that delivers in small blocks: PulseAudio's null source where the
    // server offers it, else a microphone as above with a feed of silence.
    void loadQuietMicrophone(const QString &name);

    QString pactl(const QStringList &arguments) const;

private:
    void waitForDefault(const QStringList &query, const QString &name) const;

    bool m_available = false;
    // PipeWire's pulse server rather than PulseAudio itself.
    bool m_pipeWire = false;
    QString m_originalSink;
    QString m_originalSource;
    std::vector<int> m_modules;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_toneDir;
};

// The process of the audio server the tests talk to: the peer of a connection to its socket; -1
// when none answers.
pid_t audioServerPid();

// Holds the audio server still (SIGSTOP) for as long as it lives, at most `limit`, so that a test
// that waits on the server meanwhile fails instead of hanging the suite.
class StoppedServer
{
public:
    StoppedServer(pid_t pid, std::chrono::milliseconds limit);
    ~StoppedServer();
    StoppedServer(const StoppedServer &) = delete;
    StoppedServer &operator=(const StoppedServer &) = delete;

private:
    pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// Runs the event loop until `condition` holds or the time is up. The audio server, its session
// manager and the players start streams at their own pace on a loaded machine: the default leaves
// them plenty of time, and costs nothing when they are quick.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000);

} // namespace vesko::testing
