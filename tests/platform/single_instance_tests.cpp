/*
 * Tests how launches of the application find each other and hand over their arguments. Most tests
 * start the probe program as separate processes in a private runtime folder and follow its output
 * lines to learn which launch became the running one and what it received. The last two create a
 * SingleInstance inside the test process and examine its socket directly. The fixture owns the
 * folder and the processes, and ends the processes before it puts the environment back.
 */
#include "platform/single_instance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using vesko::SingleInstance;

namespace {

// Every launch in a test shares one private runtime folder, as the launches of one user do.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Set in the test process as well as in each probe, so that socketPath() and instances
        // created here resolve to the same folder as the launches.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    void TearDown() override
    {
        // A test may leave a process running or stopped by SIGSTOP; each is continued and killed
        // so that none outlives the test.
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                ::kill(pid_t(process->processId()), SIGCONT);
                process->kill();
                process->waitForFinished(5000);
            }
        }
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    // `timeoutMs` is how long the launch waits for the running process to answer: long enough by
    // default that only a hung one is taken for one on a loaded machine.
    QProcess *launch(const QStringList &arguments, int timeoutMs = 15000)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // The probe reads this variable and falls back to 3000 ms when the value is zero or less.
        environment.insert(QStringLiteral("VESKO_PROBE_TIMEOUT_MS"), QString::number(timeoutMs));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(VESKO_SINGLE_INSTANCE_PROBE), arguments);
        // EXPECT and not ASSERT, since a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(process->waitForStarted(30000)) << "the probe did not start";
        // The vector holds pointers to the processes, so the raw pointer returned stays valid when
        // later launches make the vector grow.
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Reads the process's output until a line equal to `line` arrives; true when it did.
    static bool waitForLine(QProcess *process, const QByteArray &line, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            // Lines already buffered are looked at first, because waitForReadyRead() reports only
            // new data. The short wait lets the deadline and the process state be checked about
            // every 50 ms.
            if (process->canReadLine() || process->waitForReadyRead(50)) {
                // Lines that do not match are consumed and lost, so callers must wait for lines in
                // the order they are printed.
                while (process->canReadLine()) {
                    if (process->readLine().trimmed() == line)
                        return true;
                }
            }
            // A process that has exited may still have unread lines in the buffer; the search
            // gives up only when those are used up too.
            if (process->state() == QProcess::NotRunning && !process->canReadLine())
                return false;
        }
        return false;
    }

    QProcess *launchPrimary()
    {
        QProcess *primary = launch({});
        // The probe prints this line after listen() has succeeded, so launches made from here on
        // find a socket to connect to.
        EXPECT_TRUE(waitForLine(primary, "listening"));
        return primary;
    }

    static QByteArray finish(QProcess *process, int *exitCode)
    {
        // A process that ended before the question counts: QProcess answers a wait for it with
        // false.
        EXPECT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(30000))
            << "the launch did not end";
        *exitCode = process->exitCode();
        // Returns all output not read yet, which is the full output when no waitForLine() call
        // came before.
        return process->readAllStandardOutput().trimmed();
    }

    // Declared before the processes, so it is destroyed, and its folder removed, after them.
    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(SingleInstanceTest, LaterLaunchHandsItsArgumentsToTheRunningProcessAndExits)
{
    QProcess *primary = launchPrimary();

    const QStringList arguments { QStringLiteral(
                                      "ai.tarnwick.app:/integrations/callback?code=a&state=b"),
                                  QStringLiteral("naïve \"quoted\" text") };
    int exitCode = -1;
    EXPECT_EQ(finish(launch(arguments), &exitCode), "role:forwarded");
    EXPECT_EQ(exitCode, 0);
    // The probe prints compact JSON, so the quotes come back escaped; the text also shows that a
    // non-ASCII letter survives the trip.
    EXPECT_TRUE(waitForLine(
        primary,
        R"(received:["ai.tarnwick.app:/integrations/callback?code=a&state=b","naïve \"quoted\" text"])"));

    // A launch without arguments only asks for the window.
    EXPECT_EQ(finish(launch({}), &exitCode), "role:forwarded");
    EXPECT_TRUE(waitForLine(primary, "received:[]"));
    EXPECT_EQ(primary->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, SocketLeftByAKilledProcessIsTakenOver)
{
    QProcess *first = launchPrimary();
    ::kill(pid_t(first->processId()), SIGKILL);
    first->waitForFinished(30000);
    // SIGKILL gives the process no chance to clean up. This confirms that the stale socket file,
    // the case under test, is really there.
    ASSERT_TRUE(QFile::exists(SingleInstance::socketPath()));

    QProcess *second = launch({});
    EXPECT_TRUE(waitForLine(second, "listening"));
    int exitCode = -1;
    EXPECT_EQ(finish(launch({ QStringLiteral("x") }), &exitCode), "role:forwarded");
    EXPECT_TRUE(waitForLine(second, R"(received:["x"])"));
}

TEST_F(SingleInstanceTest, HungProcessIsReportedInsteadOfJoinedBySecondOne)
{
    QProcess *primary = launchPrimary();
    ::kill(pid_t(primary->processId()), SIGSTOP);

    int exitCode = -1;
    // The kernel still accepts connections for a stopped process, but nothing answers. The launch
    // gives up after its 500 ms and exits with 1 instead of becoming a second running process.
    EXPECT_EQ(finish(launch({ QStringLiteral("x") }, 500), &exitCode), "role:unresponsive");
    EXPECT_EQ(exitCode, 1);
    // The hung process keeps its socket: nobody removed it as stale.
    EXPECT_TRUE(QFile::exists(SingleInstance::socketPath()));
}

TEST_F(SingleInstanceTest, RacingLaunchesMakeExactlyOneRunningProcess)
{
    // All six are started before any output is read, so that their start-ups can overlap.
    std::vector<QProcess *> launches;
    for (int i = 0; i < 6; ++i)
        launches.push_back(launch({ QString::number(i) }));

    QProcess *primary = nullptr;
    int forwarded = 0;
    for (QProcess *process : launches) {
        // A forwarded launch prints another role and exits, which makes waitForLine() return false
        // without using its full time-out, and its exit code can then be read. An unresponsive
        // result would show as exit code 1.
        if (waitForLine(process, "role:primary")) {
            EXPECT_EQ(primary, nullptr) << "two launches became the running process";
            primary = process;
        } else {
            EXPECT_EQ(process->exitCode(), 0);
            ++forwarded;
        }
    }
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(forwarded, 5);
    // Some hand-overs may already sit in the buffer that waiting for the role line filled.
    int received = 0;
    QDeadlineTimer deadline(30000);
    while (received < 5 && !deadline.hasExpired()) {
        while (primary->canReadLine())
            received += primary->readLine().startsWith("received:") ? 1 : 0;
        if (received < 5)
            primary->waitForReadyRead(100);
    }
    EXPECT_EQ(received, 5);
}

TEST_F(SingleInstanceTest, OnlyAWellFormedShortHandOverIsTaken)
{
    SingleInstance instance;
    ASSERT_TRUE(instance.listen());
    // Attached before any client connects, so that no hand-over can be missed.
    QSignalSpy received(&instance, &SingleInstance::argumentsReceived);

    // Each entry breaks one rule. The oversized one is a valid array of one string, but its
    // brackets, quotes and newline put it 5 bytes over maximumMessageSize, so size is the only
    // reason to drop it.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } dropped[] = {
        { "oversized",
          QByteArray("[\"") + QByteArray(SingleInstance::maximumMessageSize, 'a') + "\"]\n" },
        { "not an array", "{\"a\":1}\n" },
        { "not strings", "[1,2]\n" },
        { "not JSON", "ai.tarnwick.app:/x\n" },
    };
    for (const auto &message : dropped) {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000)) << message.name;
        socket.write(message.bytes);
        socket.flush();
        // Server and client share this thread: wait while its event loop runs.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000))
            << message.name;
        // The connection is closed without a reply, so a rejected client cannot take it for an
        // accepted hand-over.
        EXPECT_TRUE(socket.readAll().isEmpty()) << message.name;
    }
    EXPECT_EQ(received.count(), 0);

    // A client that connects and never writes is cut off after the read time-out.
    QLocalSocket silent;
    silent.connectToServer(SingleInstance::socketPath());
    ASSERT_TRUE(silent.waitForConnected(2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; },
                                SingleInstance::readTimeoutMs + 2000));

    QLocalSocket good;
    good.connectToServer(SingleInstance::socketPath());
    ASSERT_TRUE(good.waitForConnected(2000));
    good.write("[\"--show\"]\n");
    // The count was 0 after the rejected messages, so the first entry in the spy belongs to this
    // client. The wait also runs the event loop that the server needs.
    ASSERT_TRUE(received.wait(3000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList { QStringLiteral("--show") });
}

TEST_F(SingleInstanceTest, SocketAcceptsOnlyItsOwner)
{
    SingleInstance instance;
    ASSERT_TRUE(instance.listen());
    const QFileInfo socket(SingleInstance::socketPath());
    // Masks out the owner's bits, so an empty result means that neither group nor others can read
    // or write the socket.
    EXPECT_EQ(socket.permissions()
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // The folder is checked as well: without execute permission on it, other users cannot reach
    // the socket by its path.
    const QFileInfo folder(socket.absolutePath());
    EXPECT_EQ(folder.permissions()
                  & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
