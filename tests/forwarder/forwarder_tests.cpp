#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kCallback = QStringLiteral("ai.tarnwick.app:/integrations/callback?result=r-1");

// Every process of a test shares one private runtime folder, as the launches of one user do.
class ForwarderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    void TearDown() override
    {
        if (m_primary.state() != QProcess::NotRunning) {
            m_primary.kill();
            m_primary.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        return environment;
    }

    // Runs the forwarder to its end; its exit code.
    int forward(const QString &program, const QStringList &arguments)
    {
        QProcess forwarder;
        forwarder.setProcessEnvironment(environment());
        forwarder.start(program, arguments);
        EXPECT_TRUE(forwarder.waitForStarted(30000)) << "the forwarder did not start";
        m_forwarderPid = forwarder.processId();
        // One that ended before the question counts: QProcess answers a wait for it with false.
        EXPECT_TRUE(forwarder.state() == QProcess::NotRunning || forwarder.waitForFinished(30000))
            << "the forwarder did not end";
        return forwarder.exitStatus() == QProcess::NormalExit ? forwarder.exitCode() : -1;
    }

    bool startPrimary()
    {
        m_primary.setProcessEnvironment(environment());
        m_primary.start(QStringLiteral(VESKO_SINGLE_INSTANCE_PROBE));
        return nextLine("listening", &m_primary);
    }

    static bool nextLine(const QByteArray &expected, QProcess *process, QByteArray *line = nullptr)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            while (process->canReadLine()) {
                const QByteArray read = process->readLine().trimmed();
                if (read.startsWith(expected)) {
                    if (line)
                        *line = read;
                    return true;
                }
            }
            process->waitForReadyRead(50);
        }
        return false;
    }

    QTemporaryDir m_folder;
    QProcess m_primary;
    qint64 m_forwarderPid = 0;
};

TEST_F(ForwarderTest, HandsOnlyTheCallbackToTheRunningProcess)
{
    ASSERT_TRUE(startPrimary());
    const QString oversized = QStringLiteral("ai.tarnwick.app:/integrations/callback?result=")
        + QString(8 * 1024, QLatin1Char('a'));

    EXPECT_EQ(forward(QStringLiteral(VESKO_FORWARDER),
                      { QStringLiteral("--reset"), QStringLiteral("https://example.com/?x=1"),
                        oversized, kCallback }),
              0);
    QByteArray received;
    ASSERT_TRUE(nextLine("received:", &m_primary, &received));
    EXPECT_EQ(received, R"(received:["ai.tarnwick.app:/integrations/callback?result=r-1"])");

    // Nothing that is a callback: the running window is only shown.
    EXPECT_EQ(forward(QStringLiteral(VESKO_FORWARDER), { QStringLiteral("AI.TARNWICK.APP") }), 0);
    ASSERT_TRUE(nextLine("received:", &m_primary, &received));
    EXPECT_EQ(received, "received:[]");
}

// With no Vesko running, the forwarder becomes the application beside it (the same process, as the
// desktop started it), without the callback, which no sign-in waits for.
TEST_F(ForwarderTest, StartsTheApplicationBesideItWhenNoneRuns)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString forwarder = bin.filePath(QStringLiteral("vesko-callback"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESKO_FORWARDER), forwarder));
    const QString marker = bin.filePath(QStringLiteral("started"));
    QFile stand(bin.filePath(QStringLiteral("vesko")));
    ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
    stand.write("#!/bin/sh\necho \"$$ $#\" > '" + QFile::encodeName(marker) + "'\n");
    stand.close();
    stand.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(forward(forwarder, { kCallback }), 0);
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "vesko was not started";
    EXPECT_EQ(started.readAll().trimmed(), QByteArray(QByteArray::number(m_forwarderPid) + " 0"));
}

} // namespace
