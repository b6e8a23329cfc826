/*
 * Checks the texts and links an About page shows. Relative times and status lines are tested as
 * pure functions of a fixed moment and locale; live models are then wired to an updater on a
 * manual clock, with a fake engine supplying the answers. An engine event reaches the updater only
 * when the event loop runs, so the live test processes events before it reads anything. The footer
 * tests cover values from the bundle and which links may open. The default locale and the URL
 * handlers are process-wide, so the tests that change them set them again at their end.
 */
#include "fake_updater_controller.h"

#include "platform/clock.h"
#include "platform/info_dictionary.h"
#include "update/about_footer_model.h"
#include "update/about_update_model.h"
#include "update/relative_time.h"
#include "update/software_updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;
using Status = SoftwareUpdater::Status;
using Line = AboutUpdateModel::Line;
using Tone = AboutUpdateModel::Tone;
using Mark = AboutUpdateModel::Mark;
using Action = AboutUpdateModel::Action;

namespace {

// Fixed locale and moment, so that no expected text depends on the machine's settings or on
// today's date.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

} // namespace

TEST(RelativeTimeTest, UsesTheLargestUnitAndNamedForms)
{
    struct Case
    {
        qint64 secondsAgo;
        const char *expected;
    };
    // Whole units are counted and the remainder is dropped: 330 seconds give 5 minutes, and 20
    // days give 2 weeks although 20 / 7 is nearly 3. A count of one takes a named form for days,
    // weeks and months, so 26 hours read as yesterday and 40 days as last month, while 60 seconds
    // stay 1 minute ago.
    const Case cases[] = {
        { 0, "now" },
        { 59, "59 seconds ago" },
        { 60, "1 minute ago" },
        { 5 * 60 + 30, "5 minutes ago" },
        { 2 * 3600, "2 hours ago" },
        { 26 * 3600, "yesterday" },
        { 3 * 86400, "3 days ago" },
        { 8 * 86400, "last week" },
        { 20 * 86400, "2 weeks ago" },
        { 40 * 86400, "last month" },
        { 800 * 86400, "2 years ago" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(relativeTime(noon.addSecs(-c.secondsAgo), noon, english), c.expected)
            << c.secondsAgo;
    // Named forms belong to the locale: German has a word for two days ago, so a count above one
    // can be named as well.
    EXPECT_EQ(relativeTime(noon.addSecs(-86400 * 2), noon, QLocale(QLocale::German)), "vorgestern");
}

TEST(AboutUpdateModelTest, TheFirstRowThatAppliesDecides)
{
    struct Case
    {
        const char *name;
        bool hasController;
        Status status;
        std::optional<QDateTime> lastCheck;
        Line expected;
    };
    const QDateTime fiveMinutesAgo = noon.addSecs(-300);
    // Several cases meet more than one condition, which is what tests the order. The development
    // build and the running check both have a last check five minutes old, yet show no detail. An
    // idle status reads as up to date when a last check is known, and as not checked yet when
    // there is none.
    const QList<Case> cases {
        { "development build",
          false,
          Status::idle(),
          fiveMinutesAgo,
          { "Development build", Tone::Neutral, Mark::Dot, std::nullopt, Action::None } },
        { "checking",
          true,
          Status::checking(),
          fiveMinutesAgo,
          { "Checking for updates…", Tone::Neutral, Mark::Spinner, std::nullopt,
            Action::CheckNowDisabled } },
        { "up to date",
          true,
          Status::upToDate(fiveMinutesAgo),
          fiveMinutesAgo,
          { "Up to date", Tone::Positive, Mark::CheckMark, "Checked 5 minutes ago",
            Action::CheckNow } },
        { "idle, checked in an earlier run",
          true,
          Status::idle(),
          noon.addDays(-1),
          { "Up to date", Tone::Positive, Mark::CheckMark, "Checked yesterday",
            Action::CheckNow } },
        { "idle, never checked",
          true,
          Status::idle(),
          std::nullopt,
          { "Not checked yet", Tone::Neutral, Mark::Dot, std::nullopt, Action::CheckNow } },
        { "available",
          true,
          Status::available("2.0"),
          fiveMinutesAgo,
          { "Update available", Tone::Accent, Mark::Dot, "Install Vesko 2.0",
            Action::DownloadAndInstall } },
        { "ready",
          true,
          Status::readyToInstall("2.0"),
          fiveMinutesAgo,
          { "Update available", Tone::Accent, Mark::Dot, "Install Vesko 2.0",
            Action::RestartToUpdate } },
        { "failed",
          true,
          Status::failed("The update server answered with an error (503)."),
          std::nullopt,
          { "Couldn’t check for updates", Tone::Negative, Mark::Dot,
            "The update server answered with an error (503).", Action::TryAgain } },
        { "failed without a message",
          true,
          Status::failed(""),
          std::nullopt,
          { "Couldn’t check for updates", Tone::Negative, Mark::Dot, QString(""),
            Action::TryAgain } },
    };
    for (const Case &c : cases) {
        // The present moment is passed in as noon, so a last check at noon minus 300 seconds reads
        // as 5 minutes ago.
        const Line line
            = AboutUpdateModel::describe(c.hasController, c.status, c.lastCheck, noon, english);
        EXPECT_EQ(line.pillText, c.expected.pillText) << c.name;
        EXPECT_EQ(line.tone, c.expected.tone) << c.name;
        EXPECT_EQ(line.mark, c.expected.mark) << c.name;
        EXPECT_EQ(line.detail, c.expected.detail) << c.name;
        EXPECT_EQ(line.action, c.expected.action) << c.name;
    }
}

TEST(AboutUpdateModelTest, TheStatusLineAgesEveryThirtySecondsWithoutTheUpdater)
{
    // The live model is given no locale here, unlike the static describe, so its English texts
    // come from the default locale.
    QLocale::setDefault(english);
    ManualClock clock(noon);
    FakeUpdaterController *engine = nullptr;
    SoftwareUpdater updater(
        InfoDictionary(QJsonObject { { "VeskoUpdateFeedURL", "https://u.example.test/a.xml" },
                                     { "VeskoUpdatePublicKey", "a2V5" } }),
        [&engine](UpdaterDelegate *delegate) {
            auto made = std::make_unique<FakeUpdaterController>(delegate);
            // Ownership goes to the updater with the return value; this raw pointer is for firing
            // events and is valid only while the updater lives.
            engine = made.get();
            return made;
        },
        &clock);
    engine->notFound();
    // Until the queued event runs, the updater has not yet taken in the result, and the status
    // would still lack its check time.
    QCoreApplication::processEvents();
    clock.advance(45s);

    AboutUpdateModel line;
    line.setClock(&clock);
    line.setRefreshesPeriodically(true);
    line.setUpdater(&updater);
    EXPECT_EQ(line.detail(), "Checked 45 seconds ago");
    // The check was at 0 s and the model began at 45 s, so its first refresh is due at 75 s. At 74
    // s the text is still the one computed at 45 s; one second later the age of 75 s reads as 1
    // minute.
    clock.advance(29s);
    EXPECT_EQ(line.detail(), "Checked 45 seconds ago") << "no refresh before the schedule";
    clock.advance(1s);
    EXPECT_EQ(line.detail(), "Checked 1 minute ago");

    // Without the schedule (the action button) only the updater's changes count.
    AboutUpdateModel button;
    button.setClock(&clock);
    button.setUpdater(&updater);
    EXPECT_EQ(button.action(), Action::CheckNow);
    // The status changes within this call, so both models, which share the updater, show the
    // running check without a turn of the event loop.
    updater.checkNow();
    EXPECT_EQ(button.action(), Action::CheckNowDisabled);
    EXPECT_EQ(line.mark(), Mark::Spinner);
    // Later tests in this process should not inherit US English.
    QLocale::setDefault(QLocale::c());
}

TEST(AboutFooterModelTest, CopyrightAndLinksComeFromTheBundle)
{
    struct Case
    {
        const char *name;
        QJsonValue value;
        QString expected;
    };
    // Only a JSON string is used as it stands. The number 2026 is not turned into text; it gives
    // the built-in line, just as a missing key does.
    const QList<Case> cases {
        { "text", "Copyright © 2026 Tarnwick.", "Copyright © 2026 Tarnwick." },
        { "empty text", "", "" },
        { "a number", 2026, AboutFooterModel::builtInCopyright() },
        { "missing", QJsonValue(QJsonValue::Undefined), AboutFooterModel::builtInCopyright() },
    };
    for (const Case &c : cases) {
        QJsonObject bundle;
        if (!c.value.isUndefined())
            bundle.insert("NSHumanReadableCopyright", c.value);
        EXPECT_EQ(AboutFooterModel::copyrightLine(InfoDictionary(bundle)), c.expected) << c.name;
    }
    EXPECT_EQ(AboutFooterModel::websiteName(
                  InfoDictionary(QJsonObject { { "VeskoWebsiteHost", "vesko.test" } })),
              "vesko.test");
    EXPECT_EQ(AboutFooterModel::websiteName(InfoDictionary()), "vesko.ai");
}

// Records the links that would have been opened. QDesktopServices calls its handler by slot name,
// so this has to be a QObject with a slot, which is also why the moc file is included at the end.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(AboutFooterModelTest, OpensOnlyHttpsAddresses)
{
    OpenedUrls opened;
    // The schemes that must be refused get the handler too, so a link let through by mistake shows
    // up in the list instead of starting a program on the machine.
    for (const char *scheme : { "https", "http", "file", "mailto" })
        QDesktopServices::setUrlHandler(scheme, &opened, "open");
    AboutFooterModel footer;
    EXPECT_TRUE(footer.openLink(footer.privacyUrl()));
    EXPECT_FALSE(footer.openLink("http://vesko.ai/terms"));
    EXPECT_FALSE(footer.openLink("file:///etc/passwd"));
    // The scheme alone is not enough: this address has the accepted one but no host.
    EXPECT_FALSE(footer.openLink("https://"));
    EXPECT_FALSE(footer.openLink("not an address"));
    // Comparing the whole list also proves that the four refused links opened nothing.
    EXPECT_EQ(opened.urls, QList<QUrl>({ QUrl(footer.websiteUrl() + "/privacy") }));
    // The handlers point at a local object, so they have to go before it leaves scope.
    for (const char *scheme : { "https", "http", "file", "mailto" })
        QDesktopServices::unsetUrlHandler(scheme);
}

#include "about_page_tests.moc"
