#include "recording/recording_store.h"
#include "support/fake_service.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vesko;
using namespace vesko::test;

namespace {

QString fieldOf(const RecordedRequest &request, const QString &name)
{
    const QRegularExpression field("Content-Disposition: form-data; name=\"" + name
                                   + "\"\r\n\r\n([^\r]*)\r\n");
    return field.match(QString::fromUtf8(request.body)).captured(1);
}

// Runs the event loop, so that the service in this process answers, until `condition` holds or
// the time is up. The processes, the audio server and the disk keep their own pace on a loaded
// machine: the default leaves them plenty of it.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Whether the process has ended, waiting up to `timeoutMs` for it. QProcess answers a wait for a
// process that ended before it was asked with false: one that is no longer running has ended.
bool ended(QProcess *process, int timeoutMs = 30000)
{
    return process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
}

// Launches of the application by one user, each a real process: one runtime folder, one data
// folder, one service.
class InstanceRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VESKO_REQUIRE_COMPONENT(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "The audio server");
        ASSERT_TRUE(m_home.isValid());
        // A socket path must fit in 108 bytes: the runtime folder is a short one of its own,
        // private as a real one is.
        ASSERT_TRUE(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        service.on("GET", "/api/notes/changes",
                   FakeReply::json(200,
                                   QJsonObject { { "notes", QJsonArray() },
                                                 { "deletedIds", QJsonArray() },
                                                 { "cursor", "c-1" },
                                                 { "hasMore", false } }));
        service.on("GET", "/api/user/settings",
                   FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
        service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
            return FakeReply::json(
                200,
                QJsonObject { { "note",
                                QJsonObject { { "id", fieldOf(request, "noteId") },
                                              { "userId", "u-1" },
                                              { "title", "Recorded" },
                                              { "createdAt", "2026-03-04T15:00:00Z" },
                                              { "status", "ready" } } } });
        });
    }

    void TearDown() override
    {
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcess *launch(const QStringList &extra = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VESKO_INSTANCE_RECORDING_PROBE),
                       extra + QStringList { service.baseUrl().toString() });
        EXPECT_TRUE(process->waitForStarted(30000)) << "the probe did not start";
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The first line of the process's output that starts with `prefix`, without it; runs the
    // event loop meanwhile, so that the service in this process answers.
    QString lineStartingWith(QProcess *process, const QString &prefix, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (process->canReadLine()) {
                const QString line = QString::fromUtf8(process->readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            if (process->state() == QProcess::NotRunning && !process->canReadLine())
                break;
            process->waitForReadyRead(10);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ADD_FAILURE() << "no line " << prefix.toStdString();
        return {};
    }

    QString recordings() const { return m_home.filePath("data/ai.tarnwick.app/Recordings"); }

    QTemporaryDir m_home;
    QTemporaryDir m_runtime { QStringLiteral("/tmp/vesko-XXXXXX") };
    FakeService service;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(InstanceRecordingTest, ASecondLaunchLeavesTheRecordingOfTheFirstToItAndItGoesUpOnce)
{
    QProcess *first = launch();
    ASSERT_EQ(lineStartingWith(first, "role:"), "primary");
    const QString id = lineStartingWith(first, "recording:");
    ASSERT_FALSE(id.isEmpty());

    // A second click on the launcher: handed over, gone before it built anything.
    QProcess *second = launch({ "--show" });
    EXPECT_EQ(lineStartingWith(second, "role:"), "forwarded");
    ASSERT_TRUE(ended(second)) << "the second launch did not end";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(lineStartingWith(first, "received:"),
              QString("--show " + service.baseUrl().toString()));

    // Belt and braces: a process that skipped the guard recovers and deletes the user's
    // recordings meanwhile, and leaves the locked one alone.
    QProcess *rogue = launch({ "--no-guard" });
    EXPECT_EQ(lineStartingWith(rogue, "pending:"), "0");
    EXPECT_EQ(lineStartingWith(rogue, "uploads:"), "0");
    EXPECT_EQ(lineStartingWith(rogue, "done"), "");
    EXPECT_TRUE(ended(rogue)) << "the unguarded launch did not end";
    const QString folder = recordings() + "/" + id;
    EXPECT_TRUE(QFileInfo::exists(folder + "/manifest.json"));

    // The first records on into its folder, and stops once it holds more than a second of audio
    // (a shorter recording is discarded as empty). The microphone's audio comes when the audio
    // server has started the stream, later on PipeWire than on PulseAudio and later still on a
    // loaded machine. Its recording goes up, once, and its folder goes.
    constexpr qint64 kOneSecond = 24000 * 2; // the track's 16-bit samples at 24 kHz
    ASSERT_TRUE(waitFor([&] { return RecordingStore::fileSize(folder + "/mic.pcm") > kOneSecond; }))
        << "the first launch's recording never held a second of the microphone";
    first->write("stop\n");
    EXPECT_EQ(lineStartingWith(first, "stopped:"), "1");
    EXPECT_EQ(lineStartingWith(first, "uploaded"), "");
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(folder); }))
        << "the uploaded recording's folder stayed";

    // Nothing is left for a later run either.
    QProcess *later = launch({ "--no-guard" });
    EXPECT_EQ(lineStartingWith(later, "pending:"), "0");
    EXPECT_TRUE(ended(later)) << "the later launch did not end";
    first->write("quit\n");
    EXPECT_TRUE(ended(first)) << "the first launch did not quit";

    const auto uploads = [&] {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : service.requests()) {
            if (request.path == "/api/notes/process")
                found.append(request);
        }
        return found;
    }();
    EXPECT_EQ(uploads.size(), 1);
}
