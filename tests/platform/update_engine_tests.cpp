#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/update_engine.h"
#include "platform/update_installer.h"
#include "platform/update_user_driver.h"
#include "platform/user_defaults.h"
#include "support/update_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Phase = UpdateUserDriver::Phase;

namespace {

// Taken before any test ran: a test that leaves the process as another user must not hide it.
const bool startedAsRoot = ::geteuid() == 0;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void setWritable(const QString &path, bool writable)
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner;
    if (writable)
        permissions |= QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

// What the engine told its owner, in order, as short lines ("found 2.0", "abort 1001").
class RecordingDelegate final : public UpdaterDelegate
{
public:
    QStringList events;
    std::function<void()> installNow;
    QString lastError;

    bool supportsGentleReminders() override { return true; }
    bool shouldShowScheduledUpdateInWindow(const AppcastItem &) override { return false; }
    void willShowUpdate(bool inWindow, const AppcastItem &item, UpdateStage stage) override
    {
        events.append(
            QStringLiteral("show %1 %2 %3")
                .arg(inWindow ? "window" : "app", item.displayVersion,
                     stage == UpdateStage::notDownloaded ? "notDownloaded" : "downloaded"));
    }
    void userAttendedToUpdate(const AppcastItem &item) override
    {
        events.append("attended " + item.displayVersion);
    }
    void foundUpdate(const AppcastItem &item) override
    {
        events.append("found " + item.displayVersion);
    }
    void foundNoUpdate() override { events.append("notFound"); }
    void aborted(const UpdateError &error) override
    {
        events.append(QStringLiteral("abort %1").arg(error.code));
        lastError = error.message;
    }
    bool willInstallOnQuit(const AppcastItem &item, std::function<void()> action) override
    {
        events.append("installOnQuit " + item.displayVersion);
        installNow = std::move(action);
        return true;
    }
    void installFailed(const UpdateError &error) override
    {
        events.append(QStringLiteral("installFailed %1").arg(error.code));
        lastError = error.message;
    }
};

class UpdateEngineTest : public ::testing::Test
{
protected:
    // File modes only bind a user who is not root: the suite runs as "nobody" when started as root.
    static void SetUpTestSuite()
    {
        s_unprivileged = new Unprivileged;
        s_authority = new TestAuthority(TestAuthority::make());
        s_key = new TestSigningKey(TestSigningKey::make());
    }
    static void TearDownTestSuite()
    {
        delete s_authority;
        delete s_key;
        delete s_unprivileged;
    }

    void SetUp() override
    {
        ASSERT_NE(::geteuid(), 0u) << "file modes must bind";
        ASSERT_TRUE(work.isValid());
        AppPaths::setRootsForTesting(work.filePath("support"), work.filePath("tmp"));
        defaults = std::make_unique<UserDefaults>(work.filePath("defaults.ini"));
        writeFile(executable(), "old binary");
        QFile::setPermissions(executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(server.listen());
        UpdateInstaller::setPending(std::nullopt);
    }

    void TearDown() override
    {
        engine.reset();
        UpdateInstaller::setPending(std::nullopt);
        // Folders made read-only by a test must go with the rest.
        QDirIterator it(work.path(), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString prefix() const { return work.filePath("prefix"); }
    QString executable() const { return prefix() + "/bin/vesko"; }
    QString temporary() const { return work.filePath("tmp"); }

    UpdateEngine::Configuration configuration() const
    {
        UpdateEngine::Configuration configuration;
        configuration.feedUrl = server.url("/appcast.xml");
        configuration.publicKey = s_key->publicKey();
        configuration.currentVersion = "1.0";
        configuration.currentDisplayVersion = "1.0";
        configuration.executablePath = executable();
        configuration.extraCaCertificates = { s_authority->authority() };
        configuration.temporaryFolder = temporary();
        configuration.requestQuit
            = [this] { ++const_cast<UpdateEngineTest *>(this)->quitRequests; };
        return configuration;
    }

    UpdateEngine &start(UpdateEngine::Configuration configuration)
    {
        engine = std::make_unique<UpdateEngine>(std::move(configuration), &delegate, defaults.get(),
                                                &clock);
        engine->startUpdater();
        return *engine;
    }
    UpdateEngine &start() { return start(configuration()); }

    // Publishes a release archive of `version` holding bin/vesko and share/vesko/marker, signed
    // with `key`, and the feed that offers it.
    FeedItem publish(const QString &version, const TestSigningKey &key,
                     const QString &archiveVersion = {}, QList<ArchiveEntry> extra = {})
    {
        const QString path = work.filePath(QStringLiteral("releases/vesko-%1.tar.gz").arg(version));
        QDir().mkpath(QFileInfo(path).path());
        QList<ArchiveEntry> entries {
            ArchiveEntry::file("VERSION",
                               (archiveVersion.isEmpty() ? version : archiveVersion).toUtf8()),
            ArchiveEntry::file("bin/vesko", "new binary " + version.toUtf8(), 0755),
            ArchiveEntry::file("share/vesko/marker", version.toUtf8())
        };
        entries += extra;
        EXPECT_TRUE(writeTarGz(path, entries));
        const QString served = "/vesko-" + version + ".tar.gz";
        server.setFile(served, path);
        FeedItem item { version,
                        version,
                        server.url(served),
                        QFileInfo(path).size(),
                        key.signFile(path),
                        "What is new in " + version };
        server.setBody("/appcast.xml", feedDocument({ item }));
        return item;
    }

    bool eventually(const std::function<bool()> &done) { return spinUntil(done, 15s); }
    bool sawEvent(const QString &event) const { return delegate.events.contains(event); }
    QStringList leftInTemporary() const
    {
        return QDir(temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    static Unprivileged *s_unprivileged;
    static TestAuthority *s_authority;
    static TestSigningKey *s_key;

    QTemporaryDir work;
    std::unique_ptr<UserDefaults> defaults;
    ManualClock clock;
    LoopbackHttpsServer server { *s_authority };
    RecordingDelegate delegate;
    std::unique_ptr<UpdateEngine> engine;
    int quitRequests = 0;
};

Unprivileged *UpdateEngineTest::s_unprivileged = nullptr;
TestAuthority *UpdateEngineTest::s_authority = nullptr;
TestSigningKey *UpdateEngineTest::s_key = nullptr;

TEST_F(UpdateEngineTest, ReportsANewerVersionAndNothingForAnOlderOne)
{
    publish("2.0", *s_key);
    // Left by a run that was killed while it staged an update.
    writeFile(temporary() + "/vesko-update-1234.staged/bin/vesko", "half");
    writeFile(temporary() + "/vesko-update-1234.download", "half");
    UpdateEngine &updater = start();
    EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(", ").toStdString();
    EXPECT_TRUE(updater.canCheckForUpdates());
    updater.checkForUpdateInformation();
    EXPECT_FALSE(updater.canCheckForUpdates()) << "a check runs";
    ASSERT_TRUE(eventually([&] { return sawEvent("found 2.0"); }))
        << delegate.events.join(", ").toStdString();
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(updater.lastCheckDate(), clock.now());
    EXPECT_FALSE(updater.userDriver()->isShown()) << "the information check shows no window";

    // A feed whose newest item is older than the running build offers nothing: no downgrade.
    delegate.events.clear();
    const FeedItem older = publish("0.9", *s_key);
    server.setBody("/appcast.xml", feedDocument({ older }));
    updater.checkForUpdateInformation();
    ASSERT_TRUE(eventually([&] { return sawEvent("abort 1001"); }));
    EXPECT_EQ(delegate.events, QStringList({ "notFound", "abort 1001" }));
    EXPECT_EQ(server.requestCount("/vesko-0.9.tar.gz"), 0);
}

TEST_F(UpdateEngineTest, TakesTheFeedOnlyFromATrustedSecureServer)
{
    struct Case
    {
        const char *name;
        std::function<void(UpdateEngine::Configuration &)> arrange;
        int code;
    };
    publish("2.0", *s_key);
    const QList<Case> cases {
        { "plain http feed",
          [&](UpdateEngine::Configuration &c) {
              c.feedUrl
                  = QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server.port()));
          },
          UpdateError::insecureFeed },
        { "redirect to http",
          [&](UpdateEngine::Configuration &c) {
              server.setRedirect(
                  "/moved.xml",
                  QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server.port())));
              c.feedUrl = server.url("/moved.xml");
          },
          UpdateError::insecureRedirect },
        { "authority not trusted",
          [&](UpdateEngine::Configuration &c) { c.extraCaCertificates.clear(); },
          UpdateError::feedUnreachable },
        { "feed too large", [&](UpdateEngine::Configuration &c) { c.maximumFeedBytes = 64; },
          UpdateError::tooLarge },
        { "no feed there",
          [&](UpdateEngine::Configuration &c) { c.feedUrl = server.url("/missing.xml"); },
          UpdateError::feedUnreachable },
        { "key of another length", [&](UpdateEngine::Configuration &c) { c.publicKey = "short"; },
          UpdateError::invalidConfiguration },
    };
    for (const Case &c : cases) {
        delegate.events.clear();
        UpdateEngine::Configuration configuration = this->configuration();
        c.arrange(configuration);
        const int before = server.requestCount("/appcast.xml");
        start(configuration).checkForUpdates();
        ASSERT_TRUE(eventually([&] { return !delegate.events.isEmpty(); })) << c.name;
        EXPECT_EQ(delegate.events, QStringList(QStringLiteral("abort %1").arg(c.code))) << c.name;
        EXPECT_EQ(engine->userDriver()->phase(), Phase::Failed) << c.name;
        EXPECT_FALSE(engine->userDriver()->errorMessage().isEmpty()) << c.name;
        if (c.code == UpdateError::insecureFeed || c.code == UpdateError::insecureRedirect) {
            EXPECT_EQ(server.requestCount("/appcast.xml"), before)
                << c.name << ": nothing over http";
        }
    }
}

TEST_F(UpdateEngineTest, DownloadsVerifiesAndInstallsAtQuitFromTheWindow)
{
    publish("2.0", *s_key);
    UpdateEngine &updater = start();
    UpdateUserDriver &window = *updater.userDriver();
    updater.checkForUpdates();
    EXPECT_EQ(window.phase(), Phase::Checking);
    EXPECT_TRUE(window.isShown());
    ASSERT_TRUE(eventually([&] { return window.phase() == Phase::Found; }));
    EXPECT_EQ(window.version(), "2.0");
    EXPECT_EQ(window.notes(), "What is new in 2.0");
    EXPECT_EQ(delegate.events,
              QStringList({ "found 2.0", "show window 2.0 notDownloaded", "attended 2.0" }));
    EXPECT_TRUE(updater.updateInProgress());

    window.install();
    EXPECT_EQ(window.phase(), Phase::Downloading);
    ASSERT_TRUE(eventually([&] { return window.phase() == Phase::Ready; }))
        << window.errorMessage().toStdString();
    EXPECT_TRUE(window.installable());
    EXPECT_TRUE(sawEvent("installOnQuit 2.0"));
    ASSERT_TRUE(UpdateInstaller::pending());
    EXPECT_TRUE(UpdateInstaller::pending()->relaunchExecutable.isEmpty()) << "at quit, no restart";
    EXPECT_EQ(readFile(executable()), "old binary") << "nothing changes before the quit";

    // The application's quit path ends, then the install runs.
    engine.reset();
    EXPECT_TRUE(UpdateInstaller::finishPendingInstall());
    EXPECT_EQ(readFile(executable()), "new binary 2.0");
    EXPECT_TRUE(QFileInfo(executable()).isExecutable());
    EXPECT_EQ(readFile(prefix() + "/share/vesko/marker"), "2.0");
    EXPECT_FALSE(QFileInfo::exists(prefix() + "/VERSION")) << "the version file is not installed";
    EXPECT_TRUE(leftInTemporary().isEmpty()) << leftInTemporary().join(", ").toStdString();
}

TEST_F(UpdateEngineTest, LeavesTheProcessItsIdentityAndFileRights)
{
    // A file in a folder closed to everyone but this user.
    const QString closed = work.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_TRUE(
        QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeFile(closed + "/secret", "mine");
    const ProcessRights before = ProcessRights::current();

    // Every step the engine takes: the feed, the download, its signature, the staging and the
    // install at quit.
    publish("2.0", *s_key);
    UpdateEngine &updater = start();
    updater.checkForUpdates();
    ASSERT_TRUE(eventually([&] { return updater.userDriver()->phase() == Phase::Found; }));
    updater.userDriver()->install();
    ASSERT_TRUE(eventually([&] { return updater.userDriver()->phase() == Phase::Ready; }))
        << updater.userDriver()->errorMessage().toStdString();
    engine.reset();
    ASSERT_TRUE(UpdateInstaller::finishPendingInstall());
    ASSERT_EQ(readFile(executable()), "new binary 2.0");

    EXPECT_EQ(ProcessRights::current(), before);
    EXPECT_EQ(readFile(closed + "/secret"), "mine");
}

TEST_F(UpdateEngineTest, CancellingAWindowDownloadLetsTheUserCheckAgain)
{
    publish("2.0", *s_key);
    LoopbackHttpsServer::Reply stalled;
    stalled.stall = true;
    server.setReply("/vesko-2.0.tar.gz", stalled);
    UpdateEngine &updater = start();
    UpdateUserDriver &window = *updater.userDriver();
    updater.checkForUpdates();
    ASSERT_TRUE(eventually([&] { return window.phase() == Phase::Found; }));
    window.install();
    ASSERT_TRUE(eventually([&] { return server.requestCount("/vesko-2.0.tar.gz") == 1; }));
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_TRUE(updater.updateInProgress());

    window.cancel();
    EXPECT_FALSE(window.isShown());
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_FALSE(updater.updateInProgress());
    ASSERT_TRUE(eventually([&] { return leftInTemporary().isEmpty(); }))
        << leftInTemporary().join(", ").toStdString();
    EXPECT_FALSE(UpdateInstaller::pending());
    EXPECT_FALSE(delegate.events.last().startsWith("abort")) << "a cancel is no failure";
}

TEST_F(UpdateEngineTest, RefusesAnArchiveThatIsNotTheSignedRelease)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        int code;
    };
    const TestSigningKey otherKey = TestSigningKey::make();
    const QList<Case> cases {
        { "tampered after signing",
          [&] {
              const FeedItem item = publish("2.0", *s_key);
              const QString path = work.filePath("releases/vesko-2.0.tar.gz");
              QByteArray bytes = readFile(path);
              bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x20);
              writeFile(path, bytes);
          },
          UpdateError::signatureInvalid },
        { "signed with another key", [&] { publish("2.0", otherKey); },
          UpdateError::signatureInvalid },
        { "holds another version", [&] { publish("2.0", *s_key, "1.5"); },
          UpdateError::versionMismatch },
        { "reaches out of its folder",
          [&] { publish("2.0", *s_key, {}, { ArchiveEntry::file("bin/../../../outside", "x") }); },
          UpdateError::archiveInvalid },
        { "longer than the feed says",
          [&] {
              FeedItem item = publish("2.0", *s_key);
              item.length -= 10;
              server.setBody("/appcast.xml", feedDocument({ item }));
          },
          UpdateError::tooLarge },
    };
    for (const Case &c : cases) {
        delegate.events.clear();
        c.arrange();
        UpdateEngine &updater = start();
        updater.checkForUpdates();
        ASSERT_TRUE(eventually([&] { return updater.userDriver()->phase() == Phase::Found; }))
            << c.name;
        updater.userDriver()->install();
        ASSERT_TRUE(eventually([&] { return updater.userDriver()->phase() == Phase::Failed; }))
            << c.name;
        EXPECT_EQ(delegate.events.last(), QStringLiteral("abort %1").arg(c.code)) << c.name;
        EXPECT_FALSE(updater.stagedUpdate()) << c.name;
        EXPECT_FALSE(UpdateInstaller::pending()) << c.name;
        EXPECT_TRUE(leftInTemporary().isEmpty()) << c.name << ": nothing staged, nothing kept";
        EXPECT_FALSE(QFileInfo::exists(work.filePath("outside"))) << c.name;
        EXPECT_EQ(readFile(executable()), "old binary") << c.name;
        engine.reset();
    }
}

TEST_F(UpdateEngineTest, WhereTheBuildCannotBeReplacedOffersTheVerifiedArchive)
{
    publish("2.0", *s_key);
    setWritable(prefix() + "/bin", false);
    UpdateEngine &updater = start();
    EXPECT_FALSE(updater.canInstall());
    updater.setAutomaticallyDownloads(true);
    EXPECT_FALSE(updater.automaticallyDownloads()) << "refused: nothing could install it";

    updater.checkForUpdates();
    ASSERT_TRUE(eventually([&] { return updater.userDriver()->phase() == Phase::Found; }));
    updater.userDriver()->install();
    ASSERT_TRUE(eventually([&] { return updater.userDriver()->phase() == Phase::Ready; }));
    EXPECT_FALSE(updater.userDriver()->installable());
    EXPECT_FALSE(sawEvent("installOnQuit 2.0"));
    EXPECT_FALSE(UpdateInstaller::pending());

    updater.userDriver()->saveArchive();
    const QString saved = updater.userDriver()->savedArchivePath();
    EXPECT_EQ(QFileInfo(saved).path(),
              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    EXPECT_EQ(QFileInfo(saved).fileName(), "vesko-2.0.tar.gz");
    EXPECT_EQ(readFile(saved), readFile(work.filePath("releases/vesko-2.0.tar.gz")));
    // A second save never replaces the first.
    updater.userDriver()->saveArchive();
    EXPECT_EQ(QFileInfo(updater.userDriver()->savedArchivePath()).fileName(),
              "vesko-2.0 (2).tar.gz");
    EXPECT_EQ(readFile(executable()), "old binary");
}

TEST_F(UpdateEngineTest, InstallNowQuitsFirstAndReportsWhatStopsIt)
{
    publish("2.0", *s_key);
    defaults->setValue(UpdateEngine::automaticallyDownloadsKey(), true);
    UpdateEngine &updater = start();
    clock.advance(10s); // the scheduled check soon after start downloads in the background
    ASSERT_TRUE(eventually([&] { return static_cast<bool>(delegate.installNow); }))
        << delegate.events.join(", ").toStdString();
    EXPECT_EQ(delegate.events, QStringList({ "found 2.0", "installOnQuit 2.0" }));
    EXPECT_FALSE(updater.userDriver()->isShown());

    // The build's folder became read-only since: the install is refused before quitting,
    // reported to the owner and shown in the window.
    setWritable(prefix() + "/bin", false);
    delegate.installNow();
    EXPECT_EQ(quitRequests, 0);
    EXPECT_EQ(delegate.events.last(),
              QStringLiteral("installFailed %1").arg(UpdateError::notInstallable));
    EXPECT_EQ(updater.userDriver()->phase(), Phase::Failed);
    EXPECT_TRUE(updater.userDriver()->isShown());
    EXPECT_TRUE(updater.userDriver()->errorMessage().contains("bin"))
        << updater.userDriver()->errorMessage().toStdString();

    // Writable again: the action quits, and the install that follows starts the new build.
    setWritable(prefix() + "/bin", true);
    delegate.installNow();
    EXPECT_EQ(quitRequests, 1);
    ASSERT_TRUE(UpdateInstaller::pending());
    EXPECT_EQ(UpdateInstaller::pending()->relaunchExecutable, executable());
}

TEST_F(UpdateEngineTest, AnInstallThatFailsAtQuitIsReportedAtTheNextStart)
{
    publish("2.0", *s_key);
    defaults->setValue(UpdateEngine::automaticallyDownloadsKey(), true);
    start();
    clock.advance(10s);
    ASSERT_TRUE(eventually([&] { return static_cast<bool>(delegate.installNow); }));
    engine.reset();

    setWritable(prefix() + "/bin", false);
    EXPECT_FALSE(UpdateInstaller::finishPendingInstall());
    EXPECT_EQ(readFile(executable()), "old binary");

    delegate.events.clear();
    UpdateEngine &next = start();
    EXPECT_EQ(delegate.events,
              QStringList(QStringLiteral("installFailed %1").arg(UpdateError::installFailed)));
    EXPECT_EQ(next.userDriver()->phase(), Phase::Failed);
    EXPECT_TRUE(next.userDriver()->errorMessage().contains("couldn’t install"))
        << next.userDriver()->errorMessage().toStdString();
    // Reported once.
    engine.reset();
    delegate.events.clear();
    start();
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(UpdateEngineTest, ChecksSoonAfterStartThenDailyWithOneTimerBetween)
{
    publish("2.0", *s_key);
    UpdateEngine &updater = start();
    EXPECT_EQ(clock.activeTimerCount(), 1);
    clock.advance(9s);
    EXPECT_EQ(server.requestCount("/appcast.xml"), 0);
    clock.advance(1s);
    ASSERT_TRUE(eventually([&] { return sawEvent("show app 2.0 notDownloaded"); }))
        << delegate.events.join(", ").toStdString();
    EXPECT_EQ(delegate.events, QStringList({ "found 2.0", "show app 2.0 notDownloaded" }));
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1);
    EXPECT_EQ(clock.activeTimerCount(), 1) << "between checks one timer waits, nothing else";

    clock.advance(23h);
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1);
    clock.advance(1h);
    ASSERT_TRUE(eventually([&] { return server.requestCount("/appcast.xml") == 2; }));

    // Checks turned off: nothing waits at all.
    updater.setAutomaticallyChecks(false);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // A later start waits for the rest of the day since the last check.
    updater.setAutomaticallyChecks(true);
    engine.reset();
    spinUntil([] { return false; }, 100ms);
    start();
    clock.advance(12h);
    EXPECT_EQ(server.requestCount("/appcast.xml"), 2);
    clock.advance(12h);
    ASSERT_TRUE(eventually([&] { return server.requestCount("/appcast.xml") == 3; }));
}

TEST(UnprivilegedTest, LendsTheProcessToNobodyAndGivesItBackAsItWas)
{
    if (!startedAsRoot)
        GTEST_SKIP() << "only a process started as root changes its user";
    ASSERT_EQ(::geteuid(), 0u) << "an earlier test left the process to another user";
    // A file in a folder closed to everyone but root, as a clone in /root is.
    QTemporaryDir closed;
    ASSERT_TRUE(closed.isValid());
    ASSERT_TRUE(QFile::setPermissions(closed.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeFile(closed.filePath("secret"), "root's");
    const ProcessRights before = ProcessRights::current();
    const QByteArray home = qgetenv("HOME");

    {
        const Unprivileged unprivileged;
        ASSERT_TRUE(unprivileged.isActive());
        EXPECT_EQ(::geteuid(), 65534u);
        EXPECT_EQ(::getuid(), 65534u);
        EXPECT_FALSE(QFile(closed.filePath("secret")).open(QIODevice::ReadOnly))
            << "file modes bind while it lasts";
        EXPECT_NE(qgetenv("HOME"), home);
        EXPECT_TRUE(QFileInfo(QString::fromLocal8Bit(qgetenv("HOME"))).isWritable());
    }

    EXPECT_EQ(ProcessRights::current(), before);
    EXPECT_EQ(readFile(closed.filePath("secret")), "root's");
    EXPECT_EQ(qgetenv("HOME"), home);
}

} // namespace
