#include "store_fixture.h"

#include "design/theme_state.h"

#include <QTimer>

using namespace vesko;
using namespace vesko::test;

namespace {

class SettingsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        applyThemePreference(ThemePreference::Auto);
    }

    void answerPatchesWithTheChange()
    {
        service.on("PATCH", "/api/user/settings", [](const RecordedRequest &request) {
            return FakeReply::json(200, QJsonObject { { "settings", request.json() } });
        });
    }

    // The answer carries the change and a language set elsewhere, which shows when it arrived.
    void answerPatchesWithALanguageSetElsewhere()
    {
        service.on("PATCH", "/api/user/settings", [](const RecordedRequest &request) {
            QJsonObject stored = request.json();
            stored.insert("displayLanguage", "fr");
            return FakeReply::json(200, QJsonObject { { "settings", stored } });
        });
    }

    QString storedTheme() const { return defaults->string("vesko.themePreference"); }
    ThemePreference appliedTheme() const { return ThemeState::shared()->preference(); }
};

} // namespace

TEST_F(SettingsTest, StoredThemeIsAppliedAtCreation)
{
    struct Case
    {
        QString stored;
        QString setting;
        ThemePreference applied;
    };
    const Case cases[] = {
        { "dark", "dark", ThemePreference::Dark },
        { "light", "light", ThemePreference::Light },
        { "Dark", "auto", ThemePreference::Auto },
        { "sepia", "auto", ThemePreference::Auto },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        applyThemePreference(ThemePreference::Auto);
        defaults->setValue("vesko.themePreference", c.stored);

        makeStore();

        EXPECT_EQ(store->settings().themePreference, c.setting);
        EXPECT_EQ(appliedTheme(), c.applied);
    }
}

TEST_F(SettingsTest, QuickSaveShowsSavingForASecondThenSavedForTwo)
{
    answerPatchesWithALanguageSetElsewhere();
    makeStore();

    store->setSetting(SettingKey::notifyShareInvites, false);
    EXPECT_FALSE(store->settings().notifyShareInvites) << "the change shows at once";
    EXPECT_EQ(store->savingSettingKey(), SettingKey::notifyShareInvites);
    ASSERT_TRUE(waitUntil([&] { return store->settings().displayLanguage == "fr"; }));
    EXPECT_EQ(service.last().json(), QJsonObject({ { "notifyShareInvites", false } }));

    clock.advance(999ms);
    EXPECT_EQ(store->savingSettingKey(), SettingKey::notifyShareInvites);
    EXPECT_EQ(store->savedSettingKey(), std::nullopt);
    clock.advance(1ms);
    EXPECT_EQ(store->savingSettingKey(), std::nullopt);
    EXPECT_EQ(store->savedSettingKey(), SettingKey::notifyShareInvites);
    clock.advance(2000ms);
    EXPECT_EQ(store->savedSettingKey(), std::nullopt);
}

TEST_F(SettingsTest, SlowSaveMovesToSavedAtOnce)
{
    service.on("PATCH", "/api/user/settings", [](const RecordedRequest &) {
        return FakeReply::json(
            200, QJsonObject { { "settings", QJsonObject { { "displayLanguage", "de" } } } });
    });
    makeStore();
    store->setSetting(SettingKey::displayLanguage, QString("de"));
    clock.advance(1500ms);

    ASSERT_TRUE(waitUntil([&] { return store->savedSettingKey().has_value(); }));
    EXPECT_EQ(store->savedSettingKey(), SettingKey::displayLanguage);
    EXPECT_EQ(store->savingSettingKey(), std::nullopt);
    EXPECT_EQ(store->settings().displayLanguage, "de");
}

TEST_F(SettingsTest, ClosingTheStoreWhileSavingShowsEndsTheWait)
{
    // The save is answered at once and then waits on the clock to show "saving" for a second;
    // a store closed meanwhile (the window, a sign-out) must end that wait, not leave it pending
    // on a timer that may never fire (the sanitizer build reports the frame as a leak).
    answerPatchesWithALanguageSetElsewhere();
    makeStore();
    store->setSetting(SettingKey::notifyShareInvites, false);
    ASSERT_TRUE(waitUntil([&] { return store->settings().displayLanguage == "fr"; }));
    EXPECT_EQ(store->savingSettingKey(), SettingKey::notifyShareInvites);
    EXPECT_EQ(clock.activeTimerCount(), 1) << "only the wait for the second to pass";

    store.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(5s);
}

TEST_F(SettingsTest, FailedThemeChangeRestoresTheAppearanceAndTheStoredValue)
{
    service.on("PATCH", "/api/user/settings",
               FakeReply::json(500, QJsonObject { { "error", "Nope" } }));
    makeStore();

    store->setSetting(SettingKey::themePreference, QString("dark"));
    EXPECT_EQ(appliedTheme(), ThemePreference::Dark);
    EXPECT_EQ(storedTheme(), "dark");
    ASSERT_TRUE(waitUntil([&] { return store->settingsError().has_value(); }));

    EXPECT_EQ(store->settings().themePreference, "auto");
    EXPECT_EQ(appliedTheme(), ThemePreference::Auto);
    EXPECT_EQ(storedTheme(), "auto");
    EXPECT_EQ(store->settingsError(), QString("Could not save setting. Please try again."));
    EXPECT_EQ(store->toast()->text, "Could not save setting. Please try again.");
    EXPECT_EQ(store->savingSettingKey(), std::nullopt);
}

// A reply that arrives after `delay`.
static FakeReply later(FakeReply reply, std::chrono::milliseconds delay)
{
    if (!reply.chunks.isEmpty())
        reply.chunks.first().delay = delay;
    return reply;
}

TEST_F(SettingsTest, AFailedSaveRestoresAndReportsItsOwnSettingWhileAnotherOneSaves)
{
    // The older save (of another setting) fails before or after the newer one is answered.
    for (const bool failureFirst : { true, false }) {
        SCOPED_TRACE(failureFirst ? "failure first" : "failure last");
        QJsonObject stored { { "displayLanguage", "fr" } };
        service.on("PATCH", "/api/user/settings", [&](const RecordedRequest &request) {
            if (request.json().contains("autoActionItems"))
                return later(FakeReply::json(500, QJsonObject { { "error", "Refused" } }),
                             failureFirst ? 0ms : 300ms);
            const QJsonObject patch = request.json();
            for (auto it = patch.begin(); it != patch.end(); ++it)
                stored.insert(it.key(), it.value());
            return later(FakeReply::json(200, QJsonObject { { "settings", stored } }),
                         failureFirst ? 300ms : 0ms);
        });
        makeStore();

        store->setSetting(SettingKey::autoActionItems, false);
        store->setSetting(SettingKey::echoCancellation, false);
        ASSERT_TRUE(waitUntil([&] { return store->settingsError().has_value(); }));
        ASSERT_TRUE(waitUntil([&] { return store->settings().displayLanguage == "fr"; }));

        EXPECT_TRUE(store->settings().autoActionItems) << "the refused value is taken back";
        EXPECT_FALSE(store->settings().echoCancellation) << "the other setting keeps its change";
        EXPECT_EQ(store->settingsError(), QString("Could not save setting. Please try again."));
        ASSERT_TRUE(store->toast().has_value());
        EXPECT_EQ(store->toast()->text, "Could not save setting. Please try again.");
        clock.advance(1s);
        EXPECT_EQ(store->savedSettingKey(), SettingKey::echoCancellation);
        EXPECT_EQ(store->savingSettingKey(), std::nullopt);
        store.reset();
    }
}

TEST_F(SettingsTest, WritesOfOneSettingLeaveTheDecisionToTheNewest)
{
    struct Case
    {
        const char *name;
        bool olderFails;
        bool newerFails;
        QString shown; // once both are answered
        bool reported;
    };
    const Case cases[] = {
        { "older refused, newer saved", true, false, "fr", false },
        { "older saved, newer refused", false, true, "de", true },
        { "both refused", true, true, "default", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int answered = 0;
        // The older write is answered last.
        service.on("PATCH", "/api/user/settings", [&](const RecordedRequest &request) {
            const QString language = request.json().value("displayLanguage").toString();
            const bool older = language == "de";
            ++answered;
            FakeReply reply = (older ? c.olderFails : c.newerFails)
                ? FakeReply::json(500, QJsonObject())
                : FakeReply::json(
                    200,
                    QJsonObject {
                        { "settings", QJsonObject { { "displayLanguage", language } } } });
            return later(reply, older ? 300ms : 0ms);
        });
        makeStore();

        store->setSetting(SettingKey::displayLanguage, QString("de"));
        store->setSetting(SettingKey::displayLanguage, QString("fr"));
        ASSERT_TRUE(waitUntil([&] { return answered == 2; }));
        waitUntil([] { return false; }, 500ms);

        EXPECT_EQ(store->settings().displayLanguage, c.shown);
        EXPECT_EQ(store->settingsError().has_value(), c.reported);
        store.reset();
    }
}

TEST_F(SettingsTest, LoadAppliesTheAccountThemeEveryTime)
{
    service.on("GET", "/api/user/settings",
               FakeReply::json(200,
                               QJsonObject { { "settings",
                                               QJsonObject { { "themePreference", "Solarized" },
                                                             { "autoSummarise", false } } } }));
    makeStore();

    run(store->loadSettings());
    EXPECT_EQ(store->settings().themePreference, "Solarized");
    EXPECT_FALSE(store->settings().autoSummarise);
    EXPECT_TRUE(store->settingsLoaded());
    EXPECT_EQ(storedTheme(), "auto");

    defaults->setValue("vesko.themePreference", "dark");
    run(store->loadSettings());
    EXPECT_EQ(storedTheme(), "auto") << "written again although nothing changed";

    service.on("GET", "/api/user/settings", FakeReply::json(500, QJsonObject()));
    run(store->loadSettings());
    EXPECT_EQ(store->settingsError(),
              QString("Could not load account settings. Please try again."));
    EXPECT_TRUE(store->settingsLoaded());
    EXPECT_FALSE(store->isLoadingSettings());
    EXPECT_FALSE(store->toast().has_value());
}

TEST_F(SettingsTest, VoiceProfileFlagIsLocal)
{
    makeStore();
    store->setVoiceProfileEnrolled(true);
    EXPECT_TRUE(store->settings().voiceProfileEnrolled);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(SettingsTest, ViewsChangeSettingsByTheirKeys)
{
    answerPatchesWithTheChange();
    makeStore();

    EXPECT_TRUE(store->setBoolSetting("echoCancellation", false));
    EXPECT_TRUE(store->setStringSetting("voiceIsolationLevel", "gentle"));
    EXPECT_FALSE(store->setBoolSetting("voiceIsolationLevel", true));
    EXPECT_FALSE(store->setStringSetting("voiceProfileEnrolled", "yes"));

    EXPECT_EQ(store->settingValue("echoCancellation"), QVariant(false));
    EXPECT_EQ(store->settingValue("voiceIsolationLevel"), QVariant("gentle"));
    EXPECT_EQ(store->property("savingSettingKey").toString(), "voiceIsolationLevel");
}

TEST_F(SettingsTest, OnThenOffEndsOffOnTheServiceAsOnScreen)
{
    // The service handles the first write late and answers it last; a write that reaches it
    // meanwhile is handled and answered at once.
    QJsonObject stored { { "echoCancellation", false } };
    int patches = 0;
    service.on("GET", "/api/user/settings", [&](const RecordedRequest &) {
        return FakeReply::json(200, QJsonObject { { "settings", stored } });
    });
    service.on("PATCH", "/api/user/settings", [&](const RecordedRequest &request) {
        const QJsonObject patch = request.json();
        const auto handle = [&stored, patch] {
            for (auto it = patch.begin(); it != patch.end(); ++it)
                stored.insert(it.key(), it.value());
        };
        if (++patches > 1) {
            handle();
            return FakeReply::json(200, QJsonObject { { "settings", stored } });
        }
        QTimer::singleShot(250ms, &service, handle);
        QJsonObject answered = stored;
        answered.insert("echoCancellation", patch.value("echoCancellation"));
        return later(FakeReply::json(200, QJsonObject { { "settings", answered } }), 300ms);
    });
    makeStore();
    run(store->loadSettings());

    store->setBoolSetting("echoCancellation", true);
    waitUntil([] { return false; }, 5ms);
    store->setBoolSetting("echoCancellation", false);
    ASSERT_TRUE(waitUntil([&] { return patches == 2; }));
    waitUntil([] { return false; }, 500ms);

    EXPECT_FALSE(stored.value("echoCancellation").toBool()) << "the service keeps the newer value";
    EXPECT_FALSE(store->settingValue("echoCancellation").toBool());
    run(store->loadSettings());
    EXPECT_FALSE(store->settingValue("echoCancellation").toBool()) << "a reload agrees";
    EXPECT_FALSE(store->settingsError().has_value());
}
