#include "pulse_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vesko::testing {

PulseServer::PulseServer()
{
    const QString info = pactl({ "info" });
    m_available = info.contains("Server Name");
    // "PulseAudio (on PipeWire 0.3.65)"
    m_pipeWire = info.contains("on PipeWire");
    if (m_available) {
        m_originalSink = defaultSink();
        m_originalSource = defaultSource();
    }
    static QTemporaryDir tones;
    m_toneDir = tones.path();
}

PulseServer::~PulseServer()
{
    for (auto &process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    if (!m_available)
        return;
    if (!m_originalSink.isEmpty())
        setDefaultSink(m_originalSink);
    if (!m_originalSource.isEmpty())
        setDefaultSource(m_originalSource);
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        pactl({ "unload-module", QString::number(*it) });
}

QString PulseServer::pactl(const QStringList &arguments) const
{
    QProcess process;
    process.start("pactl", arguments);
    // A loaded server answers late, not never.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString PulseServer::defaultSink() const
{
    return pactl({ "get-default-sink" });
}

QString PulseServer::defaultSource() const
{
    return pactl({ "get-default-source" });
}

// PulseAudio takes a new default at once. PipeWire's pulse server hands the choice to the session
// manager, which makes it the default a moment later: until then the server still names the old
// one, to the application as to pactl. Tests mean the new default from here on.
void PulseServer::setDefaultSink(const QString &name)
{
    pactl({ "set-default-sink", name });
    waitForDefault({ "get-default-sink" }, name);
}

void PulseServer::setDefaultSource(const QString &name)
{
    pactl({ "set-default-source", name });
    waitForDefault({ "get-default-source" }, name);
}

void PulseServer::waitForDefault(const QStringList &query, const QString &name) const
{
    QDeadlineTimer deadline(30000);
    while (pactl(query) != name) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the audio server never made " << name.toStdString() << " its default";
            return;
        }
        QThread::msleep(10);
    }
}

int PulseServer::loadModule(const QString &name, const QStringList &arguments)
{
    bool ok = false;
    const int index = pactl(QStringList { "load-module", name } + arguments).toInt(&ok);
    if (!ok)
        return -1;
    m_modules.push_back(index);
    return index;
}

void PulseServer::unloadModule(int index)
{
    pactl({ "unload-module", QString::number(index) });
    std::erase(m_modules, index);
}

QProcess *PulseServer::startRecorder(const QStringList &properties, const QString &device,
                                     const QString &program)
{
    auto process = std::make_unique<QProcess>();
    QStringList arguments;
    for (const QString &property : properties)
        arguments << "--property=" + property;
    if (!device.isEmpty())
        arguments << "--device=" + device;
    // pacat picks its mode from its own name unless told; a copy named "zoom" must be told.
    arguments << "--record"
              << "--raw";
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    EXPECT_TRUE(process->waitForStarted(30000)) << program.toStdString() << " did not start";
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

QProcess *PulseServer::playTone(double seconds, double amplitude, const QStringList &properties,
                                const QString &sink, double frequency, int rate, int channels,
                                int latencyMs)
{
    const int frames = int(seconds * rate);
    QByteArray bytes(qsizetype(frames) * channels * qsizetype(sizeof(float)), Qt::Uninitialized);
    auto *samples = reinterpret_cast<float *>(bytes.data());
    for (int i = 0; i < frames; ++i) {
        const float sample = float(amplitude * std::sin(2 * M_PI * frequency * i / double(rate)));
        for (int channel = 0; channel < channels; ++channel)
            samples[i * channels + channel] = sample;
    }
    const QString path = QStringLiteral("%1/tone-%2.raw").arg(m_toneDir).arg(m_processes.size());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();

    auto process = std::make_unique<QProcess>();
    QStringList arguments { "--raw", "--format=float32le", "--rate=" + QString::number(rate),
                            "--channels=" + QString::number(channels) };
    for (const QString &property : properties)
        arguments << "--property=" + property;
    if (!sink.isEmpty())
        arguments << "--device=" + sink;
    if (latencyMs > 0)
        arguments << "--latency-msec=" + QString::number(latencyMs);
    arguments << path;
    process->start("paplay", arguments);
    EXPECT_TRUE(process->waitForStarted(30000)) << "paplay did not start";
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

PulseServer::Microphone PulseServer::loadMicrophone(const QString &name, int rate, int channels,
                                                    double amplitude)
{
    // Long enough for any test that uses it; a sine of its own rate keeps the file small.
    constexpr double kToneSeconds = 30;
    const QString feed = name + QStringLiteral("_feed");
    Microphone microphone;
    microphone.sink = loadModule("module-null-sink",
                                 { "sink_name=" + feed, "rate=" + QString::number(rate),
                                   "channels=" + QString::number(channels) });
    // On PulseAudio played with a short latency, so that the sink renders, and its monitor
    // delivers, small blocks: without a player PulseAudio's null sink renders up to two seconds
    // at once. PipeWire's sink renders a period of the graph at a time whatever the player asks
    // for; there the server holds a third of a second ahead, so that a player kept waiting for
    // the processor leaves no gap in the tone.
    const int latencyMs = m_pipeWire ? 300 : 20;
    microphone.player = playTone(kToneSeconds, amplitude, {}, feed, 440, rate, channels, latencyMs);
    // PipeWire's pulse server gives a remapped source the graph's rate unless its node names one;
    // PulseAudio takes the rate argument and keeps the property as a plain one.
    QStringList remap { "source_name=" + name, "master=" + feed + ".monitor",
                        "rate=" + QString::number(rate), "channels=" + QString::number(channels),
                        "source_properties=audio.rate=" + QString::number(rate) };
    // There the remapped source is a loopback of two streams, the capture of the monitor and the
    // source itself, which copies each block of the one into the other as it is. The property
    // above reaches only the source; a capture left at the graph's rate hands it blocks of the
    // wrong length, and the source then delivers a few hundredths of real time, or nothing. The
    // loopback's own rate reaches both. PulseAudio refuses arguments it does not know.
    if (m_pipeWire)
        remap << "audio.rate=" + QString::number(rate);
    microphone.source = loadModule("module-remap-source", remap);
    return microphone;
}

void PulseServer::unloadMicrophone(const Microphone &microphone)
{
    if (microphone.source >= 0)
        unloadModule(microphone.source);
    stop(microphone.player);
    if (microphone.sink >= 0)
        unloadModule(microphone.sink);
}

void PulseServer::loadQuietMicrophone(const QString &name)
{
    if (loadModule("module-null-source", { "source_name=" + name }) < 0)
        loadMicrophone(name, 48000, 1, 0);
}

void PulseServer::stop(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

pid_t audioServerPid()
{
    QString path = qEnvironmentVariable("PULSE_SERVER");
    if (path.startsWith(QLatin1String("unix:")))
        path = path.mid(5);
    if (path.isEmpty())
        path = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
    pid_t pid = -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        ucred credentials {};
        socklen_t length = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0)
            pid = credentials.pid;
    }
    ::close(fd);
    return pid;
}

StoppedServer::StoppedServer(pid_t pid, std::chrono::milliseconds limit)
    : m_pid(pid)
{
    ::kill(m_pid, SIGSTOP);
    m_thread = std::thread([this, limit] {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, limit, [this] { return m_done; });
        ::kill(m_pid, SIGCONT);
    });
}

StoppedServer::~StoppedServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

} // namespace vesko::testing
