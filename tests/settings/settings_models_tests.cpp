// The settings' models over a real store talking to the loopback fake service: the sidebar and
// the modal's state, the Notifications page (its defaults file and the autostart entry), the
// account deletion dialog, and the voice-profile card's steps with a scripted recorder.
#include "settings/settings_account_model.h"
#include "settings/settings_fields.h"
#include "settings/settings_modal_model.h"
#include "settings/settings_notifications_model.h"
#include "settings/voice_profile_card_model.h"
#include "store/store_fixture.h"

#include "platform/login_item.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

using namespace vesko;
using namespace vesko::test;

namespace {

// A recorder the test drives: it writes a small sample file when it starts and reports the
// elapsed time and level the test gives it.
class ScriptedRecorder : public SampleRecorder
{
public:
    explicit ScriptedRecorder(QString folder)
        : m_folder(std::move(folder))
    {
    }

    std::optional<AudioRecorder::RecorderError::Code> failure;
    // Stops as the real recorder does when the disk is full: stopped, file gone, then the error.
    bool failToSave = false;
    int starts = 0;

    bool isRecording() const override { return m_recording; }
    double elapsed() const override { return m_elapsed; }
    double level() const override { return m_level; }

    QCoro::Task<> start() override
    {
        ++starts;
        if (failure)
            throw AudioRecorder::RecorderError(*failure);
        m_path = QDir(m_folder).filePath(QStringLiteral("vesko-recording-%1.m4a").arg(starts));
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write("sample bytes");
        m_recording = true;
        m_elapsed = 0;
        Q_EMIT isRecordingChanged();
        co_return;
    }

    std::optional<AudioRecorder::Recording> stop() override
    {
        if (!m_recording)
            return std::nullopt;
        m_recording = false;
        m_level = 0;
        Q_EMIT isRecordingChanged();
        if (std::exchange(failToSave, false)) {
            QFile::remove(m_path);
            throw AudioRecorder::RecorderError(AudioRecorder::RecorderError::Code::failedToSave);
        }
        return AudioRecorder::Recording { m_path, std::llround(m_elapsed) };
    }

    void cancel() override
    {
        if (const auto recording = stop())
            QFile::remove(recording->path);
        m_elapsed = 0;
    }

    // One meter step.
    void tick(double elapsed, double level)
    {
        m_elapsed = elapsed;
        m_level = level;
        Q_EMIT elapsedChanged();
        if (m_recording)
            Q_EMIT levelUpdated(level);
    }

    QString path() const { return m_path; }

private:
    QString m_folder;
    QString m_path;
    bool m_recording = false;
    double m_elapsed = 0;
    double m_level = 0;
};

QJsonObject profileReply(bool enrolled, std::optional<double> seconds = std::nullopt)
{
    QJsonObject profile { { "enrolled", enrolled } };
    if (seconds) {
        profile.insert("recordedAt", "2026-03-04T12:00:00.000Z");
        profile.insert("speechSeconds", *seconds);
    }
    return QJsonObject { { "profile", profile } };
}

class SettingsModelTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        service.on("GET", "/api/user/voice-profile", FakeReply::json(200, profileReply(false)));
    }

    // A card with a scripted recorder, as the Voice page makes it.
    std::unique_ptr<VoiceProfileCardModel> makeCard(bool enrolled = false)
    {
        auto recorder = std::make_unique<ScriptedRecorder>(path("tmp"));
        recorderOf = recorder.get();
        QDir().mkpath(path("tmp"));
        auto card = std::make_unique<VoiceProfileCardModel>(std::move(recorder));
        card->setStore(store.get());
        card->setEnrolled(enrolled);
        return card;
    }

    void startRecording(VoiceProfileCardModel &card)
    {
        card.goTo(VoiceProfileCardModel::Phase::Ready);
        card.startSampleRecording();
        ASSERT_TRUE(
            waitUntil([&] { return card.phase() == VoiceProfileCardModel::Phase::Recording; }));
    }

    QList<RecordedRequest> uploads() const
    {
        return requestsTo(service, "PUT", "/api/user/voice-profile");
    }

    ScriptedRecorder *recorderOf = nullptr;
};

using Phase = VoiceProfileCardModel::Phase;

} // namespace

TEST_F(SettingsModelTest, ExactlyOneSidebarRowIsActiveForEveryPage)
{
    makeStore();
    SettingsSidebarModel sidebar;
    QAbstractItemModelTester tester(&sidebar);
    sidebar.setStore(store.get());
    for (const SettingsTab tab : WorkspaceStore::allSettingsTabs) {
        store->setSettingsTab(tab);
        QStringList active;
        for (int row = 0; row < sidebar.rowCount(); ++row) {
            const QModelIndex index = sidebar.index(row);
            if (sidebar.data(index, SettingsSidebarModel::IsActiveRole).toBool())
                active.append(sidebar.data(index, SettingsSidebarModel::TabRole).toString());
        }
        EXPECT_EQ(active, QStringList { WorkspaceStore::rawValue(tab) });
    }

    // The update dot: on About only, exactly while an update waits; the page stays.
    auto badges = [&] {
        QStringList rows;
        for (int row = 0; row < sidebar.rowCount(); ++row) {
            if (sidebar.data(sidebar.index(row), SettingsSidebarModel::ShowsBadgeRole).toBool())
                rows.append(
                    sidebar.data(sidebar.index(row), SettingsSidebarModel::TabRole).toString());
        }
        return rows;
    };
    store->setSettingsTab(SettingsTab::voice);
    EXPECT_TRUE(badges().isEmpty());
    sidebar.setUpdateAvailable(true);
    EXPECT_EQ(badges(), QStringList { "about" });
    EXPECT_EQ(store->settingsTab(), SettingsTab::voice);
    sidebar.select("connectors");
    EXPECT_EQ(store->settingsTab(), SettingsTab::connectors);
}

TEST_F(SettingsModelTest, TheModalsSearchTextAndDialogLastOnlyAsLongAsTheirPlace)
{
    makeStore();
    store->setSettingsOpen(true);
    store->setSettingsTab(SettingsTab::connectors);
    {
        SettingsModalModel modal;
        modal.setStore(store.get());
        modal.setConnectorQuery("slack");
        store->setSettingsTab(SettingsTab::preferences);
        EXPECT_EQ(modal.connectorQuery(), "") << "leaving the Connectors page empties it";
        modal.setConnectorQuery("typed elsewhere");
        modal.setSettingsTab("connectors");
        EXPECT_EQ(modal.connectorQuery(), "") << "and arriving on it";

        store->setDeleteAccountOpen(true);
        EXPECT_TRUE(modal.isDeleteAccountOpen());
        modal.close();
        EXPECT_FALSE(store->isSettingsOpen());
    }
    EXPECT_FALSE(store->isDeleteAccountOpen()) << "the dialog goes with the modal";
    EXPECT_EQ(store->settingsTab(), SettingsTab::connectors) << "the next opening shows it again";
}

TEST_F(SettingsModelTest, TheSaveIndicatorFollowsTheStore)
{
    service.on("PATCH", "/api/user/settings", [](const RecordedRequest &request) {
        return FakeReply::json(200, QJsonObject { { "settings", request.json() } });
    });
    makeStore();
    SettingsModalModel modal;
    modal.setStore(store.get());
    EXPECT_FALSE(modal.showsSaveIndicator());

    store->setSetting(SettingKey::echoCancellation, false);
    EXPECT_TRUE(modal.showsSaveIndicator());
    EXPECT_TRUE(modal.isSaving());
    ASSERT_TRUE(waitUntil([&] { return clock.activeTimerCount() > 0; }));
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return !modal.isSaving(); }));
    EXPECT_TRUE(modal.showsSaveIndicator()) << "saved";
    clock.advance(2s);
    EXPECT_TRUE(waitUntil([&] { return !modal.showsSaveIndicator(); }));
}

TEST_F(SettingsModelTest, FieldsFollowTheStoreAndWriteEveryChange)
{
    int patches = 0;
    service.on("PATCH", "/api/user/settings", [&](const RecordedRequest &request) {
        ++patches;
        return FakeReply::json(200, QJsonObject { { "settings", request.json() } });
    });
    makeStore();
    SettingsFields fields;
    fields.setStore(store.get());
    QSignalSpy changed(&fields, &SettingsFields::settingsChanged);

    fields.setString("voiceIsolationLevel", "studio");
    EXPECT_EQ(fields.voiceIsolationLevel(), "studio") << "at once";
    fields.setString("voiceIsolationLevel", "studio");
    fields.setThemePreference("sepia");
    EXPECT_EQ(store->settings().themePreference, "auto");
    fields.openVoiceProfilePage();
    EXPECT_EQ(store->settingsTab(), SettingsTab::voice);
    ASSERT_TRUE(waitUntil([&] { return patches == 3; })) << "the same choice is saved again";
    EXPECT_GE(changed.size(), 1);
}

TEST_F(SettingsModelTest, DetectionSwitchesReadTheDefaultsTypedAndFollowOtherWriters)
{
    makeStore();
    // Another writer of the same file, as the tray's menu is.
    UserDefaults tray(path("defaults.ini"));
    SettingsNotificationsModel page(defaults.get());
    EXPECT_TRUE(page.detectMeetings()) << "absent: on";
    EXPECT_TRUE(page.askAboutOtherApps());

    QSignalSpy changes(&page, &SettingsNotificationsModel::defaultsChanged);
    page.setDetectMeetings(false);
    EXPECT_FALSE(page.detectMeetings());
    EXPECT_FALSE(tray.boolValue(SettingsNotificationsModel::kDetectMeetingsKey, true));
    EXPECT_TRUE(page.askAboutOtherApps()) << "keeps its value while disabled";

    // The INI file keeps "false" as text; read untyped it would be truthy.
    defaults->sync();
    QSettings file(path("defaults.ini"), QSettings::IniFormat);
    EXPECT_EQ(file.value(SettingsNotificationsModel::kDetectMeetingsKey).toString(), "false");
    SettingsNotificationsModel reopened(defaults.get());
    EXPECT_FALSE(reopened.detectMeetings());

    defaults->setValue(SettingsNotificationsModel::kDetectMeetingsKey, true);
    EXPECT_TRUE(page.detectMeetings());
    EXPECT_GE(changes.size(), 2);
}

TEST_F(SettingsModelTest, TheLoginSwitchShowsWhatTheSystemHas)
{
    // The test program's folders are Qt's test ones, never the user's own autostart folder.
    makeStore();
    setOpenAtLogin(false);
    SettingsNotificationsModel page(defaults.get());
    EXPECT_FALSE(page.opensAtLogin());

    page.setOpensAtLogin(true);
    EXPECT_TRUE(page.opensAtLogin());
    ASSERT_TRUE(QFileInfo::exists(loginItemPath()));
    QFile entry(loginItemPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_FALSE(entry.readAll().contains("Hidden=true"));
    entry.close();

    page.setOpensAtLogin(false);
    EXPECT_FALSE(page.opensAtLogin());
    EXPECT_FALSE(QFileInfo::exists(loginItemPath()));

    // A folder where the entry would go makes the registration fail: the switch stays off.
    QDir().mkpath(loginItemPath());
    QSignalSpy shown(&page, &SettingsNotificationsModel::opensAtLoginChanged);
    page.setOpensAtLogin(true);
    EXPECT_FALSE(page.opensAtLogin());
    EXPECT_EQ(shown.size(), 1) << "the switch that flipped is told to flip back";
    QDir(loginItemPath()).removeRecursively();
}

TEST_F(SettingsModelTest, EmailSwitchesWaitForTheSettingsAndForEverySave)
{
    service.on(
        "GET", "/api/user/settings",
        FakeReply::json(200,
                        QJsonObject { { "settings",
                                        QJsonObject { { "notifyShareInvites", true },
                                                      { "notifyTranscriptionReady", true } } } }));
    service.on("PATCH", "/api/user/settings", FakeReply::stall());
    makeStore();
    SettingsNotificationsModel page(defaults.get());
    page.setStore(store.get());

    EXPECT_FALSE(page.notifyShareInvites()) << "off until the settings loaded";
    EXPECT_TRUE(page.emailSwitchesDisabledValue());
    run(store->loadSettings());
    EXPECT_TRUE(page.notifyShareInvites());
    EXPECT_FALSE(page.emailSwitchesDisabledValue());
    EXPECT_FALSE(page.retryDisabled());

    page.setNotifyTranscriptionReady(false);
    EXPECT_FALSE(page.notifyTranscriptionReady());
    EXPECT_TRUE(page.emailSwitchesDisabledValue()) << "the other one waits too";
    EXPECT_TRUE(page.retryDisabled());
}

TEST_F(SettingsModelTest, AFailedLoadShowsItsErrorWithRetry)
{
    service.on("GET", "/api/user/settings", FakeReply::json(500, QJsonObject()));
    makeStore();
    SettingsNotificationsModel page(defaults.get());
    page.setStore(store.get());
    run(store->loadSettings());
    EXPECT_EQ(page.settingsError(), "Could not load account settings. Please try again.");
    EXPECT_TRUE(page.emailSwitchesDisabledValue());

    service.on("GET", "/api/user/settings",
               FakeReply::json(200, QJsonObject { { "settings", QJsonObject() } }));
    page.retryLoadSettings();
    EXPECT_TRUE(page.retryDisabled()) << "a second press waits for the first";
    ASSERT_TRUE(waitUntil([&] { return page.settingsError().isEmpty(); }));
    EXPECT_FALSE(page.emailSwitchesDisabledValue());
}

TEST_F(SettingsModelTest, DeletionNeedsTheAddressAndSendsItAsTyped)
{
    service.on("DELETE", "/api/user", FakeReply::stall());
    makeStore();
    store->setSettingsOpen(true);
    store->setDeleteAccountOpen(true);
    DeleteAccountDialogModel dialog;
    dialog.setStore(store.get());

    const std::pair<QString, bool> typed[] = {
        { "", false },
        { "   \n", false },
        { "ada@example", false },
        { " ADA@example.COM\n", true }, // the account is "Ada@Example.com"
    };
    for (const auto &[text, matches] : typed) {
        dialog.setTyped(text);
        EXPECT_EQ(dialog.canConfirm(), matches) << text.toStdString();
        if (!matches) {
            dialog.confirm();
            EXPECT_FALSE(dialog.isDeleting()) << "Return does nothing";
        }
    }

    dialog.confirm();
    EXPECT_TRUE(dialog.isDeleting());
    EXPECT_EQ(dialog.confirmTitle(), QString::fromUtf8("Deleting…"));
    ASSERT_TRUE(service.waitForRequests(int(service.requests().size()) + 1));
    dialog.confirm();
    dialog.dismiss();
    EXPECT_TRUE(store->isDeleteAccountOpen()) << "nothing closes it while the request runs";
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(requestsTo(service, "DELETE", "/api/user").size(), 1);
    EXPECT_EQ(requestsTo(service, "DELETE", "/api/user").first().json().value("confirmEmail"),
              "ADA@example.COM");
}

TEST_F(SettingsModelTest, DeletionOutcomes)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        bool deleted; // the store wound the account up
        bool signedOut;
        QString message;
    };
    const Case cases[] = {
        { "deleted", FakeReply::json(200, QJsonObject { { "success", true } }), true, false, "" },
        { "already gone",
          FakeReply::json(404,
                          QJsonObject { { "success", false },
                                        { "error", "No such account" },
                                        { "code", "not_found" } }),
          true, false, "" },
        { "a proxy's 404 deletes nothing here",
          FakeReply::text(404, "<html>Not Found</html>", "text/html"), false, false,
          QString::fromUtf8(
              "Vesko couldn’t delete your account. Nothing was deleted. Try again.") },
        { "the service refuses",
          FakeReply::json(400,
                          QJsonObject { { "success", false },
                                        { "error", "The e-mail address doesn’t match." } }),
          false, false, QString::fromUtf8("The e-mail address doesn’t match.") },
        { "the session ended", FakeReply::json(401, QJsonObject()), false, true, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("DELETE", "/api/user", c.reply);
        makeStore();
        int deleted = 0;
        int signOuts = 0;
        store->onAccountDeleted = [&] { ++deleted; };
        store->onSignOutRequested = [&](bool) { ++signOuts; };
        store->setSettingsOpen(true);
        store->setDeleteAccountOpen(true);
        DeleteAccountDialogModel dialog;
        dialog.setStore(store.get());
        dialog.setTyped("ada@example.com");
        dialog.confirm();
        ASSERT_TRUE(waitUntil([&] { return !dialog.isDeleting(); }));

        EXPECT_EQ(deleted, c.deleted ? 1 : 0);
        EXPECT_EQ(signOuts, c.signedOut ? 1 : 0);
        EXPECT_EQ(dialog.errorMessage(), c.message);
        const bool closed = c.deleted || c.signedOut;
        EXPECT_EQ(store->isDeleteAccountOpen(), !closed);
        EXPECT_EQ(store->isSettingsOpen(), !c.deleted);
        if (!closed) {
            // A new attempt clears the old message as it starts.
            service.on("DELETE", "/api/user", FakeReply::stall());
            dialog.confirm();
            EXPECT_EQ(dialog.errorMessage(), "");
        }
        store.reset();
    }
}

TEST_F(SettingsModelTest, AVoiceSampleIsRecordedAfterConsentAndUploaded)
{
    service.on("PUT", "/api/user/voice-profile", FakeReply::json(200, profileReply(true, 20.5)));
    makeStore();
    auto card = makeCard();
    card->goTo(Phase::Ready);
    EXPECT_EQ(card->mainButtonTitle(), "Agree and start recording");
    startRecording(*card);
    EXPECT_EQ(card->levels(), QList<qreal>(32, 0.0));

    const std::pair<double, bool> steps[] = { { 0.07, false }, { 11.2, false }, { 12, true } };
    for (const auto &[elapsed, done] : steps) {
        recorderOf->tick(elapsed, 0.5);
        EXPECT_EQ(card->mainButtonEnabled(), done) << elapsed;
    }
    EXPECT_EQ(card->levels().size(), 32);
    EXPECT_EQ(card->levels().last(), 0.5);
    EXPECT_EQ(card->levels().at(28), 0.0) << "the oldest scrolled out to the left";

    card->finishSampleRecording();
    EXPECT_EQ(card->phase(), Phase::Saving);
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Idle; }));

    ASSERT_EQ(uploads().size(), 1);
    const QString body = QString::fromUtf8(uploads().first().body);
    EXPECT_TRUE(body.contains("name=\"consent\"\r\n\r\ntrue\r\n"));
    EXPECT_TRUE(body.contains("name=\"audio\"; filename=\"voice-sample.m4a\"\r\nContent-Type: "
                              "audio/mp4\r\n\r\nsample bytes\r\n"));
    EXPECT_TRUE(store->settings().voiceProfileEnrolled);
    EXPECT_TRUE(requestsTo(service, "PATCH", "/api/user/settings").isEmpty())
        << "the flag is the store's copy only";
    EXPECT_EQ(store->toast()->text, "Voice profile saved");
    EXPECT_FALSE(QFileInfo::exists(recorderOf->path())) << "the sample is deleted";
    EXPECT_TRUE(card->isEnrolled());
    EXPECT_EQ(card->details(),
              QString::fromUtf8("Calibrated for Ada · Recorded Mar 4, 2026 · 21s of speech"));
}

TEST_F(SettingsModelTest, TheRecordingEndsByItselfAtThirtySeconds)
{
    service.on("PUT", "/api/user/voice-profile", FakeReply::json(200, profileReply(true)));
    makeStore();
    auto card = makeCard();
    startRecording(*card);
    recorderOf->tick(29.95, 0.4);
    EXPECT_EQ(card->phase(), Phase::Recording);
    recorderOf->tick(30.02, 0.4);
    EXPECT_EQ(card->phase(), Phase::Saving);
    ASSERT_TRUE(waitUntil([&] { return uploads().size() == 1; }));
}

TEST_F(SettingsModelTest, LevelsOutsideARecordingChangeNothing)
{
    makeStore();
    auto card = makeCard();
    card->goTo(Phase::Ready);
    recorderOf->tick(31, 0.9);
    EXPECT_EQ(card->levels(), QList<qreal>(32, 0.0));
    EXPECT_EQ(card->phase(), Phase::Ready);
    EXPECT_TRUE(uploads().isEmpty());
}

TEST_F(SettingsModelTest, AMicrophoneThatDoesNotStartLeavesTheConsentStep)
{
    using Code = AudioRecorder::RecorderError::Code;
    const std::pair<Code, QString> cases[] = {
        { Code::permissionDenied,
          QString::fromUtf8("Microphone access is blocked. Allow it in your system’s sound "
                            "settings, then try again.") },
        { Code::noDevice, "No microphone was found. Connect one and try again." },
        { Code::failedToStart,
          QString::fromUtf8("Your microphone couldn’t be started. Please try again.") },
    };
    makeStore();
    for (const auto &[code, message] : cases) {
        auto card = makeCard();
        recorderOf->failure = code;
        card->goTo(Phase::Ready);
        card->startSampleRecording();
        ASSERT_TRUE(waitUntil([&] { return !card->error().isEmpty(); }));
        EXPECT_EQ(card->error(), message);
        EXPECT_EQ(card->phase(), Phase::Ready);

        // The user tries again once the microphone is there.
        recorderOf->failure.reset();
        card->startSampleRecording();
        ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Recording; }));
        EXPECT_EQ(card->error(), "");
    }
}

TEST_F(SettingsModelTest, ASampleThatCouldNotBeSavedSaysWhyAndLetsTheUserRecordAgain)
{
    service.on("PUT", "/api/user/voice-profile", FakeReply::json(200, profileReply(true, 20.5)));
    makeStore();
    auto card = makeCard();
    startRecording(*card);
    recorderOf->tick(12, 0.5);
    recorderOf->failToSave = true;

    card->finishSampleRecording();
    EXPECT_EQ(card->phase(), Phase::Ready);
    EXPECT_EQ(card->error(),
              QString::fromUtf8("Your recording couldn’t be saved. Make sure your "
                                "disk has free space, then try again."));
    EXPECT_FALSE(card->canRetryUpload()) << "nothing playable is left to send again";
    EXPECT_TRUE(uploads().isEmpty());

    card->startSampleRecording();
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Recording; }));
    EXPECT_EQ(card->error(), "");
    recorderOf->tick(12, 0.5);
    card->finishSampleRecording();
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Idle; }));
    EXPECT_EQ(uploads().size(), 1);
    EXPECT_TRUE(store->settings().voiceProfileEnrolled);
}

TEST_F(SettingsModelTest, CancellingARecordingDeletesItAndSendsNothing)
{
    makeStore();
    auto card = makeCard();
    startRecording(*card);
    ASSERT_TRUE(QFileInfo::exists(recorderOf->path()));
    card->cancelSampleRecording();
    EXPECT_EQ(card->phase(), Phase::Idle);
    EXPECT_FALSE(QFileInfo::exists(recorderOf->path()));

    // Leaving the page while recording does the same, without changing the step.
    startRecording(*card);
    card->disappear();
    EXPECT_FALSE(recorderOf->isRecording());
    EXPECT_FALSE(QFileInfo::exists(recorderOf->path()));
    EXPECT_EQ(card->phase(), Phase::Recording);
    waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(uploads().isEmpty());
}

TEST_F(SettingsModelTest, AFailedUploadReturnsToConsentWithItsMessage)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        QString message;
        bool offline;
    };
    const Case cases[] = {
        { "the service's message",
          FakeReply::json(
              400, QJsonObject { { "success", false }, { "error", "The sample is too short." } }),
          "The sample is too short.", false },
        { "no connection", FakeReply::raw(""), "", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("PUT", "/api/user/voice-profile", c.reply);
        makeStore();
        auto card = makeCard();
        startRecording(*card);
        recorderOf->tick(14, 0.3);
        card->finishSampleRecording();
        ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Ready; }));
        if (!c.message.isEmpty())
            EXPECT_EQ(card->error(), c.message);
        else
            EXPECT_FALSE(card->error().isEmpty());
        EXPECT_EQ(store->isOffline(), c.offline);
        EXPECT_FALSE(store->toast().has_value()) << "no toast for the card's failures";
        EXPECT_FALSE(store->settings().voiceProfileEnrolled);
        EXPECT_TRUE(QFileInfo::exists(recorderOf->path())) << "kept to be sent again";
        EXPECT_TRUE(card->canRetryUpload());
        store.reset();
    }
}

namespace {

// The body with its multipart boundary, which each request draws afresh, put aside.
QByteArray withoutBoundary(const RecordedRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    EXPECT_FALSE(boundary.isEmpty());
    return QByteArray(request.body).replace(boundary, "BOUNDARY");
}

} // namespace

TEST_F(SettingsModelTest, TryingAFailedUploadAgainSendsTheSameSample)
{
    int answered = 0;
    service.on("PUT", "/api/user/voice-profile", [&](const RecordedRequest &) {
        return ++answered == 1 ? FakeReply::json(500, QJsonObject {})
                               : FakeReply::json(200, profileReply(true));
    });
    makeStore();
    auto card = makeCard();
    startRecording(*card);
    recorderOf->tick(15, 0.4);
    // Bytes a text-minded copy would spoil: NULs, line ends, every byte value.
    QByteArray sample;
    for (int i = 0; i < 70000; ++i)
        sample.append(char((i * 131 + i / 256) & 0xff));
    {
        QFile file(recorderOf->path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sample);
    }
    card->finishSampleRecording();
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Ready; }));
    EXPECT_FALSE(card->error().isEmpty());
    ASSERT_TRUE(card->canRetryUpload());
    EXPECT_EQ(card->keptSample(), recorderOf->path());

    card->retryUpload();
    EXPECT_EQ(card->phase(), Phase::Saving);
    EXPECT_EQ(card->error(), "") << "the old message goes while the sample is sent again";
    EXPECT_FALSE(card->canRetryUpload());
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Idle; }));

    const QList<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(0).body.contains(sample));
    EXPECT_EQ(withoutBoundary(sent.at(1)), withoutBoundary(sent.at(0)));
    EXPECT_EQ(recorderOf->starts, 1) << "the passage was read once";
    EXPECT_TRUE(store->settings().voiceProfileEnrolled);
    EXPECT_EQ(store->toast()->text, "Voice profile saved");
    EXPECT_FALSE(QFileInfo::exists(recorderOf->path())) << "deleted once it was saved";
    EXPECT_EQ(card->keptSample(), "");
}

TEST_F(SettingsModelTest, AKeptSampleIsDeletedWhenTheUserMovesOn)
{
    struct Case
    {
        const char *name;
        std::function<void(std::unique_ptr<VoiceProfileCardModel> &)> moveOn;
    };
    const Case cases[] = {
        { "cancel", [](auto &card) { card->cancelSampleRecording(); } },
        { "record anew",
          [](auto &card) {
              card->startSampleRecording();
              ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Recording; }));
          } },
        { "the card goes", [](auto &card) { card.reset(); } },
    };
    service.on("PUT", "/api/user/voice-profile", FakeReply::json(500, QJsonObject {}));
    makeStore();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto card = makeCard();
        startRecording(*card);
        recorderOf->tick(14, 0.3);
        const QString failed = recorderOf->path();
        card->finishSampleRecording();
        ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Ready; }));
        ASSERT_TRUE(QFileInfo::exists(failed));
        c.moveOn(card);
        EXPECT_FALSE(QFileInfo::exists(failed));
        if (card) {
            EXPECT_FALSE(card->canRetryUpload());
            EXPECT_EQ(card->keptSample(), "");
        }
    }
}

TEST_F(SettingsModelTest, AnUploadOutlivesTheCard)
{
    FakeReply slow = FakeReply::json(200, profileReply(true));
    slow.chunks.first().delay = 200ms;
    service.on("PUT", "/api/user/voice-profile", slow);
    makeStore();
    auto card = makeCard();
    startRecording(*card);
    recorderOf->tick(20, 0.5);
    card->finishSampleRecording();
    const QString sample = recorderOf->path();
    card.reset();

    ASSERT_TRUE(waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_EQ(store->toast()->text, "Voice profile saved");
    EXPECT_TRUE(store->settings().voiceProfileEnrolled);
    EXPECT_FALSE(QFileInfo::exists(sample));
}

TEST_F(SettingsModelTest, RemovingTheVoiceprint)
{
    service.on("DELETE", "/api/user/voice-profile", FakeReply::json(500, QJsonObject()));
    makeStore();
    store->setVoiceProfileEnrolled(true);
    auto card = makeCard(true);
    card->goTo(Phase::ConfirmRemove);
    card->removeVoiceprint();
    EXPECT_EQ(card->phase(), Phase::Removing);
    EXPECT_EQ(card->removeButtonTitle(), QString::fromUtf8("Removing…"));
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::ConfirmRemove; }));
    EXPECT_EQ(card->error(),
              QString::fromUtf8("Your voice profile couldn’t be removed. Please try again."));
    EXPECT_FALSE(store->toast().has_value());

    // The message stays during the next attempt, until it has an outcome.
    service.on("DELETE", "/api/user/voice-profile", FakeReply::json(200, profileReply(false)));
    card->removeVoiceprint();
    EXPECT_FALSE(card->error().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return card->phase() == Phase::Idle; }));
    EXPECT_FALSE(store->settings().voiceProfileEnrolled);
    EXPECT_EQ(store->toast()->text, "Voice profile removed");
    EXPECT_FALSE(card->isEnrolled());

    // "Keep it" closes the panel and clears a message.
    card->goTo(Phase::ConfirmRemove);
    card->goTo(Phase::Idle);
    EXPECT_EQ(card->error(), "");
}

TEST_F(SettingsModelTest, ALoadedProfileWinsOverTheSetting)
{
    makeStore();
    auto card = makeCard(true);
    EXPECT_TRUE(card->isEnrolled());
    EXPECT_EQ(card->details(), "Calibrated for Ada") << "only the owner before a profile loaded";
    EXPECT_EQ(card->recordButtonTitle(), "Recalibrate");

    card->load();
    ASSERT_TRUE(waitUntil([&] { return card->profile().has_value(); }));
    EXPECT_FALSE(card->isEnrolled());
    EXPECT_EQ(card->details(), "");
    EXPECT_EQ(card->recordButtonTitle(), "+ Add your voice profile");

    // A failed load changes nothing and shows nothing.
    service.on("GET", "/api/user/voice-profile", FakeReply::json(500, QJsonObject()));
    auto other = makeCard(true);
    other->load();
    waitUntil([] { return false; }, 200ms);
    EXPECT_TRUE(other->isEnrolled());
    EXPECT_FALSE(store->toast().has_value());
}
