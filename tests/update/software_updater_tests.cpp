/*
 * Tests the software updater's state: its status, its notice, its settings and the limit on a
 * silent check. Each test builds a Harness, which joins a real updater to a fake engine and a
 * manual clock. The usual course is to fire an engine event, call deliver so that the queued event
 * reaches the updater, and then read the result; calls made on the updater itself, and the
 * engine's can-check signal, take effect at once. Time moves only through the clock, so limits are
 * tested to the second without waiting.
 */
#include "fake_updater_controller.h"

#include "platform/clock.h"
#include "platform/info_dictionary.h"
#include "update/software_updater.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Status = SoftwareUpdater::Status;
using Notice = SoftwareUpdater::Notice;
using NoticeKind = SoftwareUpdater::NoticeKind;

namespace {

// The smallest bundle that gets an engine plus both version texts; tests for incomplete bundles
// start from it and spoil one part.
QJsonObject configuredBundle()
{
    return QJsonObject { { "CFBundleShortVersionString", "1.4" },
                         { "CFBundleVersion", "1.4.2" },
                         { "VeskoUpdateFeedURL", "https://updates.example.test/appcast.xml" },
                         { "VeskoUpdatePublicKey", "a2V5" } };
}

// An updater over the fake engine, on a clock the test moves.
struct Harness
{
    explicit Harness(const QJsonObject &bundle = configuredBundle())
    {
        updater = std::make_unique<SoftwareUpdater>(
            InfoDictionary(bundle),
            [this](UpdaterDelegate *delegate) {
                // Runs inside the updater's constructor, and only for a complete bundle. The
                // updater then owns the engine, while the harness keeps a plain pointer to it.
                auto made = std::make_unique<FakeUpdaterController>(delegate);
                engine = made.get();
                return made;
            },
            &clock);
    }

    // The bridge hands each event over after the engine's call has returned.
    void deliver() { QCoreApplication::processEvents(); }

    SoftwareUpdater &u() { return *updater; }

    // Declared before the updater, which holds its address: members are destroyed in reverse
    // order, so the clock outlives it.
    ManualClock clock;
    // Stays null when the bundle is incomplete, and must not be used after the updater is reset.
    FakeUpdaterController *engine = nullptr;
    std::unique_ptr<SoftwareUpdater> updater;
};

std::string describe(const Status &status)
{
    // The three texts go into a single arg call, so a percent sign with a digit inside a message
    // is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(status.kind))
        .arg(status.version, status.message, status.checkedAt.toString(Qt::ISODate))
        .toStdString();
}

std::string describe(const std::optional<Notice> &notice)
{
    return notice
        ? QStringLiteral("%1 %2").arg(int(notice->kind)).arg(notice->version).toStdString()
        : std::string("none");
}

} // namespace

TEST(SoftwareUpdaterTest, ACompleteBundleMakesAndStartsTheEngine)
{
    Harness h;
    ASSERT_NE(h.engine, nullptr);
    EXPECT_TRUE(h.u().hasController());
    EXPECT_EQ(h.engine->starts, 1);
    EXPECT_TRUE(h.u().canCheckForUpdates()) << "mirrors the engine once started";
    EXPECT_TRUE(h.u().automaticallyChecks());
    EXPECT_FALSE(h.u().automaticallyDownloads());
    EXPECT_EQ(h.u().currentVersion(), "1.4");
    EXPECT_EQ(h.u().currentBuild(), "1.4.2");
    EXPECT_EQ(h.u().status(), Status::idle());

    // The engine's signal is passed on directly, so the new value and exactly one change signal
    // are there without deliver.
    QSignalSpy published(h.updater.get(), &SoftwareUpdater::canCheckForUpdatesChanged);
    h.engine->setCanCheck(false);
    EXPECT_FALSE(h.u().canCheckForUpdates());
    EXPECT_EQ(published.count(), 1);
}

TEST(SoftwareUpdaterTest, AnIncompleteBundleIsADevelopmentBuild)
{
    struct Case
    {
        const char *name;
        QJsonObject bundle;
        const char *version;
        const char *build;
    };
    QJsonObject emptyFeed = configuredBundle();
    emptyFeed["VeskoUpdateFeedURL"] = "";
    // The key is present but is not a string, and that counts as no key at all.
    QJsonObject numericKey = configuredBundle();
    numericKey["VeskoUpdatePublicKey"] = 42;
    QJsonObject noVersions = configuredBundle();
    noVersions.remove("VeskoUpdateFeedURL");
    noVersions.remove("CFBundleShortVersionString");
    // A build given as a number is not converted; like the missing version, it is shown as a dash.
    noVersions["CFBundleVersion"] = 7;
    const QList<Case> cases {
        { "feed empty", emptyFeed, "1.4", "1.4.2" },
        { "key a number", numericKey, "1.4", "1.4.2" },
        { "no feed, no versions", noVersions, "\u2014", "\u2014" },
    };
    for (const Case &c : cases) {
        Harness h(c.bundle);
        EXPECT_EQ(h.engine, nullptr) << c.name;
        EXPECT_FALSE(h.u().hasController()) << c.name;
        EXPECT_EQ(h.u().currentVersion(), QString::fromUtf8(c.version)) << c.name;
        EXPECT_EQ(h.u().currentBuild(), QString::fromUtf8(c.build)) << c.name;

        h.u().checkNow();
        h.u().installUpdate();
        // One second past the limit of a silent check: had checkNow started a timer without an
        // engine, the status would now be failed instead of idle.
        h.clock.advance(31s);
        EXPECT_EQ(h.u().status(), Status::idle()) << c.name;
        EXPECT_FALSE(h.u().canCheckForUpdates()) << c.name;
        EXPECT_FALSE(h.u().lastCheckDate()) << c.name;

        // The setters only publish.
        h.u().setAutomaticallyDownloads(true);
        EXPECT_TRUE(h.u().automaticallyDownloads()) << c.name;
        // Turning checks on leaves downloads as they were, but turning them off below also turns
        // downloads off.
        h.u().setAutomaticallyChecks(true);
        EXPECT_TRUE(h.u().automaticallyChecks()) << c.name;
        EXPECT_TRUE(h.u().automaticallyDownloads()) << c.name;
        h.u().setAutomaticallyChecks(false);
        EXPECT_FALSE(h.u().automaticallyDownloads()) << c.name;
    }
}

TEST(SoftwareUpdaterTest, FollowsEveryTransitionOfStatusAndNotice)
{
    using Step = std::function<void(Harness &)>;
    struct Case
    {
        const char *name;
        Step given;
        Step when;
        // A function rather than a value, because an up-to-date status carries a time that is
        // known only once the case has run.
        std::function<Status(Harness &)> status;
        std::optional<Notice> notice;
    };
    const Step nothing = [](Harness &) {};
    const Step checking = [](Harness &h) { h.u().checkNow(); };
    const Step available2 = [](Harness &h) { h.engine->found("2.0"); };
    const Step ready2 = [](Harness &h) { h.engine->installOnQuit("2.0"); };
    // Reaches the 30-second limit exactly, which is enough for the check to fail.
    const Step failedCheck = [](Harness &h) {
        h.u().checkNow();
        h.clock.advance(30s);
    };
    // Read after the last step. The clock has moved 5 s since the given step, so a status stamped
    // with an earlier time would not match.
    const auto now = [](Harness &h) { return Status::upToDate(h.clock.now()); };
    const auto is = [](Status status) { return [status](Harness &) { return status; }; };
    const Notice available2Notice { NoticeKind::Available, "2.0" };
    const Notice ready2Notice { NoticeKind::ReadyToInstall, "2.0" };

    // A ready update outlasts later answers: found, not found and attention leave its status and
    // notice alone. A new check replaces the status but not the notice, and a newer downloaded
    // update replaces both. A found update by itself raises no notice; that takes an update left
    // to the application or one ready to install. Code 1001 means up to date only in the engine's
    // own domain.
    const QList<Case> cases {
        { "check from idle", nothing, checking, is(Status::checking()), std::nullopt },
        { "check leaves ready", ready2, checking, is(Status::checking()), ready2Notice },
        { "found", checking, available2, is(Status::available("2.0")), std::nullopt },
        { "found keeps ready", ready2, [](Harness &h) { h.engine->found("2.1"); },
          is(Status::readyToInstall("2.0")), ready2Notice },
        { "not found", available2, [](Harness &h) { h.engine->notFound(); }, now, std::nullopt },
        { "not found keeps ready", ready2, [](Harness &h) { h.engine->notFound(); },
          is(Status::readyToInstall("2.0")), ready2Notice },
        { "no newer version is up to date", checking, [](Harness &h) { h.engine->abort(1001); },
          now, std::nullopt },
        { "1001 of another domain fails", checking,
          [](Harness &h) { h.engine->abort(1001, "Other failure.", "org.example.Other"); },
          is(Status::failed("Other failure.")), std::nullopt },
        { "abort while checking fails", checking, [](Harness &h) { h.engine->abort(2004); },
          is(Status::failed("The update server answered with an error (500).")), std::nullopt },
        { "abort keeps available", available2, [](Harness &h) { h.engine->abort(2004); },
          is(Status::available("2.0")), std::nullopt },
        { "abort keeps idle", nothing, [](Harness &h) { h.engine->abort(2004); },
          is(Status::idle()), std::nullopt },
        { "update left to the app", nothing,
          [](Harness &h) { h.engine->leaveToApplication("2.0", false); },
          is(Status::available("2.0")), available2Notice },
        { "not downloaded keeps a ready notice", ready2,
          [](Harness &h) { h.engine->leaveToApplication("2.1", false); },
          is(Status::readyToInstall("2.0")), ready2Notice },
        { "not downloaded after a dismissed ready notice",
          [](Harness &h) {
              h.engine->installOnQuit("2.0");
              // The notice has to arrive before it can be dismissed, so this step delivers in the
              // middle. Afterwards the status stays ready for 2.0 while the new notice announces
              // 2.1.
              h.deliver();
              h.u().dismissNotice();
          },
          [](Harness &h) { h.engine->leaveToApplication("2.1", false); },
          is(Status::readyToInstall("2.0")), Notice { NoticeKind::Available, "2.1" } },
        { "downloaded update left to the app", available2,
          [](Harness &h) { h.engine->leaveToApplication("2.1", true); },
          is(Status::readyToInstall("2.1")), Notice { NoticeKind::ReadyToInstall, "2.1" } },
        { "install on quit", failedCheck, ready2, is(Status::readyToInstall("2.0")), ready2Notice },
        { "shown in the engine's window", nothing,
          [](Harness &h) { h.engine->showInWindow("2.0"); }, is(Status::idle()), std::nullopt },
        { "attention clears available",
          [](Harness &h) { h.engine->leaveToApplication("2.0", false); },
          [](Harness &h) { h.engine->attended("2.0"); }, is(Status::available("2.0")),
          std::nullopt },
        { "attention keeps ready", ready2, [](Harness &h) { h.engine->attended("2.0"); },
          is(Status::readyToInstall("2.0")), ready2Notice },
        { "dismissal keeps the status", ready2, [](Harness &h) { h.u().dismissNotice(); },
          is(Status::readyToInstall("2.0")), std::nullopt },
        { "a later no-update keeps the notice",
          [](Harness &h) { h.engine->leaveToApplication("2.0", false); },
          [](Harness &h) { h.engine->notFound(); }, now, available2Notice },
    };
    for (const Case &c : cases) {
        Harness h;
        c.given(h);
        h.deliver();
        // Separates the two steps in time, yet stays well under 30 s, so a check begun in the
        // first step is still running in the second.
        h.clock.advance(5s);
        c.when(h);
        h.deliver();
        EXPECT_EQ(h.u().status(), c.status(h)) << c.name << ": " << describe(h.u().status());
        EXPECT_EQ(h.u().notice(), c.notice) << c.name << ": " << describe(h.u().notice());
    }
}

TEST(SoftwareUpdaterTest, ASilentCheckGivesUpAfterThirtySecondsAndLateAnswersStillCount)
{
    Harness h;
    h.u().checkNow();
    EXPECT_EQ(h.engine->informationChecks, 1);
    EXPECT_EQ(h.u().status(), Status::checking());

    // A second check restarts the limit: only the second one can fire.
    h.clock.advance(20s);
    h.u().checkNow();
    // Now at 40 s: the first check's limit would have ended at 30 s, while the second, begun at 20
    // s, ends at 50 s. The next 10 s reach that exactly.
    h.clock.advance(20s);
    EXPECT_EQ(h.u().status(), Status::checking());
    h.clock.advance(10s);
    EXPECT_EQ(h.u().status(), Status::failed("Vesko couldn’t reach the update server."));
    EXPECT_EQ(h.clock.activeTimerCount(), 0);

    // The answer that comes late still applies; an abort then changes nothing.
    h.clock.advance(1s);
    h.engine->notFound();
    h.deliver();
    EXPECT_EQ(h.u().status(), Status::upToDate(h.clock.now()));
    h.u().checkNow();
    h.clock.advance(31s);
    // The check already failed at its limit, so the abort finds no running check and the status
    // keeps the limit's message, not the abort's.
    h.engine->abort(2004);
    h.deliver();
    EXPECT_EQ(h.u().status(), Status::failed("Vesko couldn’t reach the update server."));

    // An answer in time ends the limit.
    h.u().checkNow();
    h.engine->found("2.0");
    h.deliver();
    EXPECT_EQ(h.clock.activeTimerCount(), 0);
    // Twice the limit passes; a timer left over from the check would have turned the status into a
    // failure.
    h.clock.advance(60s);
    EXPECT_EQ(h.u().status(), Status::available("2.0"));
}

TEST(SoftwareUpdaterTest, HandsOverToTheWindowWhenAnUpdateIsUnderWay)
{
    Harness h;
    h.engine->found("2.0");
    h.deliver();
    // With an update under way, checkNow asks for the engine's window instead of a silent check.
    // The status therefore stays available and no limit is started.
    h.engine->inProgress = true;
    h.u().checkNow();
    EXPECT_EQ(h.engine->windowChecks, 1);
    EXPECT_EQ(h.engine->informationChecks, 0);
    EXPECT_EQ(h.u().status(), Status::available("2.0"));
    EXPECT_EQ(h.clock.activeTimerCount(), 0);

    // Without an install action, installing is the engine's window too; with one, it is that.
    h.u().installUpdate();
    EXPECT_EQ(h.engine->windowChecks, 2);
    // The updater accepts the install within the call; deliver then lets the queued event through
    // before installing is tried.
    EXPECT_TRUE(h.engine->installOnQuit("2.0"));
    h.deliver();
    h.u().installUpdate();
    h.u().installUpdate();
    EXPECT_EQ(h.engine->installNowCalls, 2) << "the action stays for a second try";
    EXPECT_EQ(h.engine->windowChecks, 2);
    h.u().checkForUpdatesInWindow();
    EXPECT_EQ(h.engine->windowChecks, 3);
}

TEST(SoftwareUpdaterTest, PublishesTheSettingsTheEngineKeeps)
{
    Harness h;
    h.engine->downloads = true;
    // The engine has both settings on at this point, so what follows shows which calls change
    // downloads.
    h.u().setAutomaticallyDownloads(true);
    h.u().setAutomaticallyChecks(true);
    EXPECT_TRUE(h.u().automaticallyDownloads()) << "checks on leave downloads alone";
    // One call writes two settings to the engine: automatic downloads cannot stay on without
    // automatic checks.
    h.u().setAutomaticallyChecks(false);
    EXPECT_FALSE(h.engine->checks);
    EXPECT_FALSE(h.engine->downloads);
    EXPECT_FALSE(h.u().automaticallyDownloads());

    h.u().setAutomaticallyChecks(true);
    h.engine->refusesDownloads = true;
    // The engine stores false despite the request, and the updater publishes that value rather
    // than the one it was asked for.
    h.u().setAutomaticallyDownloads(true);
    EXPECT_FALSE(h.u().automaticallyDownloads()) << "what the engine reads back";
}

TEST(SoftwareUpdaterTest, TheLastCheckIsTheStatusOwnOrTheEngines)
{
    Harness h;
    const QDateTime earlier = h.clock.now().addDays(-3);
    h.engine->lastCheck = earlier;
    // An idle status has no check time of its own, so the engine's date from three days ago is
    // used.
    EXPECT_EQ(h.u().lastCheckDate(), earlier);
    h.clock.advance(1h);
    h.engine->notFound();
    h.deliver();
    // The up-to-date status carries the time of the answer, one hour after the start, and that
    // wins over the engine's date.
    EXPECT_EQ(h.u().lastCheckDate(), h.clock.now());
    h.engine->found("2.0");
    h.deliver();
    // An available status carries no time, so the engine's date counts again; the fake still holds
    // the one set at the start.
    EXPECT_EQ(h.u().lastCheckDate(), earlier);
}

TEST(SoftwareUpdaterTest, ReportsAFailedInstallAndDropsEventsOnceGone)
{
    Harness h;
    QSignalSpy failures(h.updater.get(), &SoftwareUpdater::installFailed);
    h.engine->installFailed("Vesko couldn’t install the update.");
    EXPECT_EQ(failures.count(), 0) << "after the engine's call has returned";
    h.deliver();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), "Vesko couldn’t install the update.");

    // Events on their way when the updater goes are dropped.
    h.engine->found("2.0");
    h.updater.reset();
    h.deliver();
}
