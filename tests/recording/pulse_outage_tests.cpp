#include "platform/pulse_audio.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace vesko;

namespace {

std::mutex g_logLock;
QStringList g_audioLog;
QtMessageHandler g_previousHandler = nullptr;

void collectAudioLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "ai.tarnwick.app.Audio") {
        std::lock_guard lock(g_logLock);
        g_audioLog.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

int linesContaining(const QString &text)
{
    std::lock_guard lock(g_logLock);
    int count = 0;
    for (const QString &line : std::as_const(g_audioLog))
        count += line.contains(text) ? 1 : 0;
    return count;
}

// Runs the event loop for a while, so the fake server below accepts what arrives.
void spin(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// The process's one connection to the audio server, against a server that is missing, then one
// that accepts connections but never answers, with PULSE_SERVER pointing at a socket of the
// test's own. The order of the steps matters: the connection is one per process.
TEST(PulseOutageTest, MissingOrHungServerCostsNoWaitAndLittleWork)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.filePath("native");
    qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
    g_previousHandler = qInstallMessageHandler(&collectAudioLog);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.tarnwick.app.Audio.info=true"));
    PulseAudio &pulse = PulseAudio::shared();

    // No server at all: the first attempt fails, the ones right after wait for the back-off and
    // cost nothing; the outage is told once.
    EXPECT_FALSE(pulse.isAvailable());
    QElapsedTimer quick;
    quick.start();
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(pulse.availableNow());
    EXPECT_LT(quick.elapsed(), 200) << "no attempt while the back-off runs";
    EXPECT_EQ(linesContaining("No audio server answers"), 1);

    // A server appears, accepts the connection and then says nothing: it is tried at once,
    // without waiting out the back-off, and given up after a few seconds.
    std::atomic_int accepted = 0;
    QLocalServer hung;
    QObject::connect(&hung, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *connection = hung.nextPendingConnection()) {
            ++accepted;
            Q_UNUSED(connection); // kept open, never answered
        }
    });
    ASSERT_TRUE(hung.listen(socket));
    QElapsedTimer waited;
    waited.start();
    std::atomic_bool result = true;
    QThread *worker = QThread::create([&] { result = pulse.isAvailable(); });
    worker->start();
    while (!worker->isFinished() && waited.elapsed() < 15000)
        spin(20);
    worker->wait();
    delete worker;
    EXPECT_FALSE(result);
    EXPECT_GE(accepted.load(), 1) << "tried as soon as the socket appeared";
    EXPECT_LT(waited.elapsed(), 8000) << "a hung server is given up";

    // From the main thread nothing waits on it, and attempts back off.
    const int before = accepted.load();
    QElapsedTimer polling;
    polling.start();
    qint64 longest = 0;
    while (polling.elapsed() < 5000) {
        QElapsedTimer one;
        one.start();
        EXPECT_FALSE(pulse.availableNow());
        longest = std::max(longest, one.elapsed());
        spin(100);
    }
    EXPECT_LT(longest, 100) << "availableNow() never waits for the server";
    EXPECT_LE(accepted.load() - before, 2) << "attempts back off instead of coming every second";
    EXPECT_EQ(linesContaining("No audio server answers"), 1) << "the outage is told once";
    qInstallMessageHandler(g_previousHandler);
}
