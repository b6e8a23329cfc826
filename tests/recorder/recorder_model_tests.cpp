/*
 * Exercises the models behind the meeting card, the tray menu, the launch label and the
 * create-note modal on top of one real coordinator and recorder. RecorderControlsTest wires these
 * together: a test drives the coordinator or a model, then reads the result from the other models,
 * the stored defaults or the requests that reached the fake service. Card and countdown delays
 * move only with clock.advance, while phase changes and uploads are awaited with waitUntil. Tests
 * that record check audioAvailable first, and they end by stopping the recorder.
 */
#include "platform/login_item.h"
#include "platform/pulse_audio.h"
#include "recorder/audio_file_picker.h"
#include "recorder/create_note_model.h"
#include "recorder/meeting_card_model.h"
#include "recorder/meeting_menu_bar.h"
#include "recorder/meeting_tray_menu.h"
#include "recorder/recorder_rules.h"
#include "recording/recording_store.h"
#include "recording/recording_track.h"

#include "../recording/pulse_server.h"
#include "../store/store_fixture.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using namespace vesko;
using namespace vesko::test;
using vesko::testing::PulseServer;
using Action = MeetingCoordinator::MeetingCardAction;
using Phase = MeetingRecorder::Phase;
using Entry = MeetingMenuBarMenu::Entry;
using EntryAction = MeetingMenuBarMenu::EntryAction;

namespace {

// The two kinds give different prompts: an App gets the general question, while an Other is named
// in the title and also gets the "never ask" choice.
const MeetingApp zoom { "zoom", "Zoom", MeetingApp::Kind::App };
const MeetingApp talk { "bundle:org.example.Talk", "Talk", MeetingApp::Kind::Other };

// Finds a text field in a multipart body by its header, the blank line and then everything up to
// the next carriage return. A part with name="duration" and the value 7 gives "7"; a field that is
// absent gives an empty string. The name goes into the pattern unescaped, so it must not hold
// regular expression characters, and a part with a further header after Content-Disposition
// doesn't match.
QString fieldOf(const RecordedRequest &request, const QString &name)
{
    const QRegularExpression field("Content-Disposition: form-data; name=\"" + name
                                   + "\"\r\n\r\n([^\r]*)\r\n");
    return field.match(QString::fromUtf8(request.body)).captured(1);
}

// Separators become "---", the same mark that shownTitles uses, so the model and the tray's menu
// can be compared as plain lists, order included.
QStringList titles(const MeetingMenuBarMenu &menu)
{
    QStringList titles;
    for (const Entry &entry : menu.entries())
        titles << (entry.kind == MeetingMenuBarMenu::EntryKind::Separator ? QStringLiteral("---")
                                                                          : entry.title);
    return titles;
}

// The tray menu's rows as its actions show them, after it opened (and closed again) the way a
// click on the tray icon opens it.
QStringList shownTitles(QMenu &menu)
{
    // popup() returns at once, unlike exec(), so the menu can be hidden right away. Opening it is
    // what makes the rows refresh; reading the actions without it could show an old running time.
    menu.popup(QPoint(0, 0));
    menu.hide();
    QStringList titles;
    for (const QAction *action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return titles;
}

// Looks only at the actions the menu holds now and doesn't open it, so shownTitles has to run
// first when the rows may have changed. Gives nullptr if no action has the title.
QAction *shownAction(QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// nullptr means that the menu has no row for the action at the moment, which is how the tray test
// sees that the show-controls row has gone.
const Entry *entryFor(const MeetingMenuBarMenu &menu, EntryAction action)
{
    for (const Entry &entry : menu.entries())
        if (entry.action == action)
            return &entry;
    return nullptr;
}

// The recorder controls over the real coordinator, recorder and audio server, the store over
// the loopback fake service, every wait on the manual clock.
class RecorderControlsTest : public StoreTest
{
protected:
    // The order matters: the fake replies are registered before the store is made, so a request it
    // sends at once already has an answer, and the coordinator is attached only when both it and
    // the store exist.
    void SetUp() override
    {
        StoreTest::SetUp();
        // Test mode keeps the autostart folder out of the user's own configuration.
        QFile::remove(loginItemPath());
        service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-1", false));
        // The reply carries the noteId that the upload sent, so the returned note matches the one
        // the client created under that id.
        service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
            return FakeReply::json(
                200,
                QJsonObject {
                    { "note",
                      noteJson(fieldOf(request, "noteId"), "2026-03-04T15:00:00Z", "Imported") } });
        });
        recorder = std::make_unique<MeetingRecorder>(
            std::make_shared<RecordingStore>(path("Recordings")), &clock);
        MeetingCoordinator::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        // An empty snapshot keeps programs that use audio on the test machine from looking like
        // meetings. The tests announce meetings themselves through meetingStarted and
        // meetingEnded.
        environment.snapshot = [] { return AudioProcessSnapshot(); };
        coordinator = std::make_unique<MeetingCoordinator>(recorder.get(), environment);
        // Counts the requests for the main window. The label test replaces this callback by
        // calling appear(), so there the count goes to its own variable.
        coordinator->openMainWindow = [this] { ++mainWindowOpened; };
        makeStore();
        coordinator->attachWorkspace(store.get());
    }

    void TearDown() override
    {
        // The coordinator goes first because it was given plain pointers to the recorder, the
        // store and the defaults; the recorder follows, before the base class tears down the rest.
        coordinator.reset();
        recorder.reset();
        StoreTest::TearDown();
    }

    // Recording needs the audio server of scripts/test-env: there its absence is a failure.
    bool audioAvailable() { return server.isAvailable() && PulseAudio::shared().isAvailable(); }

    // Leaves the recorder in the Recording phase, by way of the prompt for zoom. The user id is
    // set first, since without one the prompt asks for a sign-in instead. A failed ASSERT in here
    // only returns from this helper; the calling test carries on.
    void startRecording()
    {
        coordinator->setSignedInUserId(QStringLiteral("u-1"));
        coordinator->meetingStarted(zoom);
        coordinator->perform(Action::start);
        ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Recording; }));
        // Lets events queued during the phase change be delivered before the caller reads its
        // models.
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the audio server outlasts the recorder and the
    // coordinator.
    PulseServer server;
    std::unique_ptr<MeetingRecorder> recorder;
    std::unique_ptr<MeetingCoordinator> coordinator;
    int mainWindowOpened = 0;
};

} // namespace

// Takes one card through signed out, signed in, dismissed and a second meeting. The title follows
// the sign-in state while the prompt is already up, without a new meetingStarted.
TEST_F(RecorderControlsTest, PromptCardTitlesLinksAndPrimaryAction)
{
    MeetingCardModel card(coordinator.get(), &clock);
    coordinator->activate();
    coordinator->setSignedInUserId(std::nullopt);
    // The spy starts after the sign-in state is set, so the layout request counted below comes
    // from the meeting's prompt and not from the preparation.
    QSignalSpy layouts(&card, &MeetingCardModel::layoutChangeRequested);

    coordinator->meetingStarted(talk);
    EXPECT_EQ(card.cardKind(), MeetingCardModel::Prompt);
    EXPECT_EQ(card.promptTitle(), "Sign in to record this meeting");
    EXPECT_TRUE(card.showsNeverAsk());
    EXPECT_EQ(card.neverAskText(), "Never ask for Talk");
    EXPECT_GE(layouts.size(), 1);

    // Nobody signed in: the primary button opens the application.
    card.primaryAction();
    EXPECT_EQ(mainWindowOpened, 1);
    EXPECT_EQ(recorder->phase(), Phase::Idle);

    coordinator->setSignedInUserId(QStringLiteral("u-1"));
    EXPECT_EQ(card.promptTitle(), "Recording a call in Talk?");
    // The card's perform takes the action as an int, hence the cast. Dismissing hides the prompt
    // for Talk, yet the next meeting, in another application, still brings one up.
    card.perform(int(Action::notNow));
    EXPECT_EQ(card.cardKind(), MeetingCardModel::Hidden);

    coordinator->meetingStarted(zoom);
    EXPECT_EQ(card.promptTitle(), "Joining a meeting?");
    EXPECT_FALSE(card.showsNeverAsk());
}

TEST_F(RecorderControlsTest, RecordingCardCollapsesToThePillAndBack)
{
    VESKO_REQUIRE_COMPONENT(audioAvailable(), "the audio server");
    MeetingCardModel card(coordinator.get(), &clock);
    QSignalSpy layouts(&card, &MeetingCardModel::layoutChangeRequested);
    startRecording();
    EXPECT_EQ(card.cardKind(), MeetingCardModel::Recording);
    EXPECT_TRUE(card.expanded());
    EXPECT_TRUE(card.stopEnabled());
    EXPECT_EQ(card.subtitle(), "Zoom · Vesko");

    // Two seconds after recording starts the card becomes the pill.
    clock.advance(1900ms);
    // The delay is checked from both sides: 1.9 s is too early, and the further 100 ms reach
    // exactly 2 s, which is already enough.
    EXPECT_FALSE(card.isCompact());
    clock.advance(100ms);
    EXPECT_TRUE(card.isCompact());
    // Remembers the number of layout requests so far, so that the check below sees a new one
    // caused by the expansion and not those made earlier.
    const qsizetype before = layouts.size();

    // The pointer expands it; 2.5 s after it leaves, the pill again.
    card.pointerEntered();
    EXPECT_FALSE(card.isCompact());
    EXPECT_GT(layouts.size(), before);
    card.pointerLeft();
    clock.advance(2400ms);
    EXPECT_FALSE(card.isCompact());
    card.pointerEntered(); // entering cancels the pending collapse
    // 5 s is twice the collapse delay, so a timer left running from the earlier pointerLeft would
    // show up here as a pill.
    clock.advance(5s);
    EXPECT_FALSE(card.isCompact());
    card.pointerLeft();
    clock.advance(2500ms);
    EXPECT_TRUE(card.isCompact());

    // Showing the controls from the tray expands, then collapses after 2.5 s.
    coordinator->perform(Action::hide);
    coordinator->perform(Action::show);
    EXPECT_TRUE(card.expanded());
    clock.advance(2500ms);
    EXPECT_TRUE(card.isCompact());

    // The running time ticks once a second on the recording card.
    QSignalSpy ticks(&card, &MeetingCardModel::tick);
    // The card is the pill at this point, so the time has to go on ticking while it is collapsed.
    // The check is a lower bound and allows for additional ticks.
    clock.advance(3s);
    EXPECT_GE(ticks.size(), 3);
    EXPECT_NE(card.elapsedText(), "");

    // Stops and waits for Idle, so the fixture isn't taken down in the middle of a recording.
    coordinator->perform(Action::stop);
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Idle; }));
}

TEST_F(RecorderControlsTest, CountdownForcesTheFullCardAndKeepRecordingClearsIt)
{
    VESKO_REQUIRE_COMPONENT(audioAvailable(), "the audio server");
    MeetingCardModel card(coordinator.get(), &clock);
    startRecording();
    // Brings the card to the pill first, since the test is about the countdown overriding a
    // collapsed card.
    clock.advance(2s);
    ASSERT_TRUE(card.isCompact());

    // The end of the meeting sets the time of the automatic stop. While it is set the card is
    // shown in full, although its expanded flag stays false; that is why clearing it later gives
    // the pill again without any delay.
    coordinator->meetingEnded(zoom);
    ASSERT_TRUE(coordinator->autoStopAt().has_value());
    EXPECT_FALSE(card.isCompact());
    EXPECT_TRUE(card.hasCountdown());
    EXPECT_EQ(card.countdownText(), "Meeting ended · saving in 30s");
    clock.advance(1500ms);
    // After 1.5 s of the 30 s, 28.5 s remain, and the text rounds up to 29.
    EXPECT_EQ(card.countdownText(), "Meeting ended · saving in 29s");

    card.perform(int(Action::keepRecording));
    EXPECT_FALSE(card.hasCountdown());
    EXPECT_TRUE(card.isCompact()); // expanded is still false

    coordinator->perform(Action::stop);
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Idle; }));
}

// Compares the rows of the menu model with those of the QMenu built from it, first idle, then
// recording, then stopping. The idle part needs no audio, so the check for the audio server comes
// only in the middle.
TEST_F(RecorderControlsTest, TrayMenuFollowsRecorderAndHiddenControls)
{
    MeetingMenuBarMenu menu(coordinator.get(), defaults.get());
    // Watches the model for the whole test and aborts at the first change that breaks the rules of
    // item models, such as rows that change without the matching signals.
    QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int terminated = 0;
    menu.terminate = [&] { ++terminated; };
    QMenu trayMenu;
    MeetingTrayMenu tray(&menu, &trayMenu);

    EXPECT_EQ(titles(menu),
              QStringList({ "Open Vesko", "---", "Start Recording", "Detect Meetings", "---",
                            "Quit Vesko" }));
    // The titles are compared against the model rather than a second list, so the tray must add,
    // drop and reorder nothing.
    EXPECT_EQ(shownTitles(trayMenu), titles(menu));
    EXPECT_EQ(menu.iconName(), "waveform");
    EXPECT_EQ(menu.accessibleLabel(), "Vesko");
    EXPECT_TRUE(entryFor(menu, EntryAction::startRecording)->enabled);
    EXPECT_TRUE(entryFor(menu, EntryAction::detectMeetings)->checked);
    EXPECT_EQ(entryFor(menu, EntryAction::quit)->shortcut, "Ctrl+Q");

    // One trigger has to show in two places: the stored setting and the check mark of the entry.
    menu.trigger(EntryAction::detectMeetings);
    EXPECT_FALSE(defaults->boolValue("meetingDetection.enabled", true));
    EXPECT_FALSE(entryFor(menu, EntryAction::detectMeetings)->checked);
    menu.trigger(EntryAction::quit);
    EXPECT_EQ(terminated, 1);
    menu.trigger(EntryAction::openApp);
    EXPECT_EQ(mainWindowOpened, 1);

    VESKO_REQUIRE_COMPONENT(audioAvailable(), "the audio server");
    // The toggle above left detection off, so it is turned on again before a meeting is announced.
    defaults->setValue("meetingDetection.enabled", true);
    startRecording();
    EXPECT_EQ(menu.iconName(), "record.circle.fill");
    EXPECT_EQ(menu.accessibleLabel(), "Vesko — recording");
    // Starting from the prompt hides the card: the menu offers to show it again.
    ASSERT_TRUE(coordinator->isWidgetHidden());
    // The running time is read as the tray's menu opens.
    clock.advance(65s);
    EXPECT_EQ(shownTitles(trayMenu),
              QStringList({ "Open Vesko", "---", "Stop Recording (1:05)", "Show Recording Controls",
                            "Detect Meetings", "---", "Quit Vesko" }));
    // The recording's time is 65 s + 10 s = 75 s, which reads 1:15. The second opening of the same
    // menu has to show it, so the title can't be one kept from the first.
    clock.advance(10s);
    EXPECT_TRUE(shownTitles(trayMenu).contains("Stop Recording (1:15)"));
    // Its actions act: showing the controls, from the tray's own action.
    ASSERT_TRUE(shownAction(trayMenu, "Show Recording Controls"));
    shownAction(trayMenu, "Show Recording Controls")->trigger();
    EXPECT_FALSE(coordinator->isWidgetHidden());
    // The card was hidden from the start of the recording, so this is the first time the controls
    // are shown, and the row that offers to show them disappears.
    EXPECT_EQ(coordinator->widgetShownCount(), 1);
    EXPECT_EQ(entryFor(menu, EntryAction::showControls), nullptr);

    menu.trigger(EntryAction::stopRecording);
    // Stopping: the start entry is back, greyed out until the recorder is idle.
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() != Phase::Recording; }));
    // The wait ends as soon as the phase is no longer Recording, and a quick stop may already be
    // Idle by then. The Stopping state is therefore checked only if it is still there to be seen.
    if (recorder->phase() == Phase::Stopping) {
        EXPECT_EQ(menu.iconName(), "record.circle.fill");
        EXPECT_FALSE(entryFor(menu, EntryAction::startRecording)->enabled);
    }
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Idle; }));
    EXPECT_TRUE(entryFor(menu, EntryAction::startRecording)->enabled);
    EXPECT_EQ(menu.iconName(), "waveform");
}

// Treats appear() as the launch of the application: it takes over the coordinator's
// openMainWindow, drops a user id left from before, starts polling if detection is enabled, and
// switches the login item on the first time.
TEST_F(RecorderControlsTest, LabelDutiesAtLaunchAndTheLoginItemOnlyOnce)
{
    int opened = 0;
    MeetingMenuBarLabel label(coordinator.get(), nullptr, defaults.get(), [&] { ++opened; });
    coordinator->setSignedInUserId(QStringLiteral("stale"));
    label.appear();
    // Calls the coordinator's callback directly; the count rises in the function given to the
    // label, which shows that appear() replaced the one from the fixture.
    coordinator->openMainWindow();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(coordinator->isPolling() || !coordinator->isDetectionEnabled());
    EXPECT_FALSE(coordinator->signedInUserId().has_value());
    EXPECT_TRUE(defaults->boolValue("openAtLogin.configured", false));
    EXPECT_TRUE(isOpenAtLogin());

    // The user turns it off; later launches leave it off.
    setOpenAtLogin(false);
    EXPECT_FALSE(QFile::exists(loginItemPath()));
    // The second appear() finds openAtLogin.configured already set and leaves the login item
    // alone. Without that flag a launch would undo the user's choice.
    label.appear();
    EXPECT_FALSE(isOpenAtLogin());
}

TEST_F(RecorderControlsTest, LoginItemEntryIsQuotedAndHiddenMeansOff)
{
    // These two have to be ASSERTs and come before the first write: if the path isn't in Qt's test
    // folder, the test stops before it can touch the user's own autostart entry.
    ASSERT_TRUE(loginItemPath().endsWith("/autostart/ai.tarnwick.app.desktop"));
    ASSERT_TRUE(loginItemPath().contains("qttest"));
    setOpenAtLogin(true);
    QFile file(loginItemPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray entry = file.readAll();
    file.close();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"")) << entry.constData();
    EXPECT_TRUE(isOpenAtLogin());

    // The file still exists after this, with its Exec line intact. Being open at login therefore
    // depends on what the entry says, not just on the file being there.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(isOpenAtLogin());

    // Two rounds of escaping apply. Quoting puts a backslash before a quote, dollar, backtick or
    // backslash, and the desktop file's string rules then double each backslash, so $ ends as two
    // backslashes and $, and one backslash ends as four. A percent sign is doubled because a
    // single one starts a field code. Spaces need only the surrounding quotes.
    const std::pair<const char *, const char *> cases[] = {
        { "/usr/bin/vesko", "\"/usr/bin/vesko\"" },
        { "/opt/My Apps/vesko", "\"/opt/My Apps/vesko\"" },
        { "/home/a\"b/$HOME/`x`/100%/c\\d",
          "\"/home/a\\\\\"b/\\\\$HOME/\\\\`x\\\\`/100%%/c\\\\\\\\d\"" },
    };
    for (const auto &[program, exec] : cases)
        EXPECT_EQ(autostartExecLine(QString::fromUtf8(program)), QString::fromUtf8(exec));
}

// The tab and the template live in the stored defaults, and the chip row is worked out from the
// template in use, so the test changes one side and reads the other.
TEST_F(RecorderControlsTest, ModalKeepsTabAndTemplateAndAppliesGalleryChoices)
{
    CreateNoteModel modal(store.get(), coordinator.get(), defaults.get());
    QAbstractItemModelTester tester(modal.chips(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(modal.tab(), "importAudio");
    EXPECT_EQ(modal.templateId(), "default-summary");
    ASSERT_EQ(modal.chips()->rowCount(), 4);
    EXPECT_TRUE(modal.chips()->index(0).data(TemplateChipsModel::SelectedRole).toBool());

    // A stored tab that isn't known reads as the import tab instead of leaving the modal without
    // one.
    defaults->setValue("createNote.tab", "somethingElse");
    EXPECT_EQ(modal.tab(), "importAudio");
    modal.setTab("recordAudio");
    EXPECT_EQ(defaults->string("createNote.tab"), "recordAudio");

    modal.setGalleryOpen(true);
    // This template is among the four standard chips, so the row keeps its length and only the
    // selection moves, to index 1.
    modal.applyGalleryChoice(TemplateChoice { "meeting-minutes", "Meeting Minutes" });
    EXPECT_FALSE(modal.isGalleryOpen());
    EXPECT_EQ(modal.chips()->rowCount(), 4);
    EXPECT_TRUE(modal.chips()->index(1).data(TemplateChipsModel::SelectedRole).toBool());

    // Each opening has a gallery of its own, on the template in use; its close closes the layer.
    modal.setGalleryOpen(true);
    ASSERT_NE(modal.gallery(), nullptr);
    EXPECT_EQ(modal.gallery()->title(), "Summary templates");
    EXPECT_EQ(modal.gallery()->configuration().activeTemplateId, QString("meeting-minutes"));
    modal.gallery()->close();
    EXPECT_FALSE(modal.isGalleryOpen());

    // A template outside the standard four gets a chip of its own in front, which makes five and
    // puts the selection at index 0. Its name comes back with the tags untouched, as plain text.
    modal.applyGalleryChoice(TemplateChoice { "tpl-9", "Sales <b>Call</b>" });
    ASSERT_EQ(modal.chips()->rowCount(), 5);
    EXPECT_EQ(modal.chips()->index(0).data(TemplateChipsModel::NameRole), "Sales <b>Call</b>");
    EXPECT_TRUE(modal.chips()->index(0).data(TemplateChipsModel::SelectedRole).toBool());
    // Going back to a standard template removes the extra chip, since the custom one is no longer
    // in use. The name is stored along with the id because a custom chip can't be labelled from
    // its id alone.
    modal.selectTemplate(defaultTemplateChips().first());
    EXPECT_EQ(modal.chips()->rowCount(), 4);
    EXPECT_EQ(defaults->string("createNote.templateName"), "Default Summary");

    // A second modal (reopened) shows the same tab and template.
    CreateNoteModel reopened(store.get(), coordinator.get(), defaults.get());
    EXPECT_EQ(reopened.tab(), "recordAudio");
    EXPECT_EQ(reopened.templateId(), "default-summary");
}

// The result of handleEscape says whether the modal used the key. The layers give way from the
// top: the search first, then the gallery, then the modal itself, with one layer closed per key
// press.
TEST_F(RecorderControlsTest, EscapeClosesUnlessSomethingAboveHasIt)
{
    CreateNoteModel modal(store.get(), coordinator.get(), defaults.get());
    store->setCreateOpen(true);
    store->setSearchOpen(true);
    // With the search open the modal doesn't take the key, and the gallery opened next stays open
    // too, so Escape is left for the search.
    EXPECT_FALSE(modal.handleEscape());
    modal.setGalleryOpen(true);
    EXPECT_FALSE(modal.handleEscape());
    EXPECT_TRUE(modal.isGalleryOpen());
    store->setSearchOpen(false);
    // The gallery over the modal closes alone.
    EXPECT_TRUE(modal.handleEscape());
    EXPECT_FALSE(modal.isGalleryOpen());
    EXPECT_TRUE(store->isCreateOpen());
    // With true as the argument the modal leaves the key alone and stays open, though neither the
    // search nor the gallery is in the way.
    EXPECT_FALSE(modal.handleEscape(true));
    EXPECT_TRUE(store->isCreateOpen());

    // A key monitor sees every window's keys: Escape meant for a modal window (the open panel)
    // stays with it, and only Escape is the modal's.
    {
        // The window lives only in this block. Its destruction ends the modal state, so the last
        // Escape below reaches the modal again.
        QWindow panel;
        panel.setModality(Qt::ApplicationModal);
        panel.show();
        // Makes sure that the platform really counts the panel as modal; otherwise the next check
        // would say nothing about modal windows.
        ASSERT_EQ(QGuiApplication::modalWindow(), &panel);
        EXPECT_FALSE(modal.handleKey(Qt::Key_Escape));
        EXPECT_TRUE(store->isCreateOpen());
    }
    EXPECT_FALSE(modal.handleKey(Qt::Key_Return));
    EXPECT_TRUE(store->isCreateOpen());
    EXPECT_TRUE(modal.handleKey(Qt::Key_Escape));
    EXPECT_FALSE(store->isCreateOpen());
}

TEST_F(RecorderControlsTest, PanelOffersEveryAudioTypeAndImportsOnlyAudio)
{
    CreateNoteModel modal(store.get(), coordinator.get(), defaults.get());
    // The panel gets one filter that holds the patterns together, so each pattern is looked for
    // inside that single string.
    const QStringList filters = modal.pickFilters();
    ASSERT_EQ(filters.size(), 1);
    for (const char *glob : { "*.mp3", "*.wav", "*.webm", "*.m4a", "*.ogg", "*.flac" })
        EXPECT_TRUE(filters.first().contains(QLatin1String(glob))) << glob;
    for (const char *glob : { "*.txt", "*.pdf", "*.mp4", "*.m3u", "*.m3u8", "*.pls", "*.asx" })
        EXPECT_FALSE(filters.first().contains(QLatin1String(glob))) << glob;

    // The panel's answer goes through the same check as a drop: a typed name of a document is
    // not sent off as a recording.
    QUrl answer;
    int opened = 0;
    // Takes the place of the file panel and answers at once with whatever answer holds. It
    // captures local variables by reference, so it has to be taken out again before the test
    // returns.
    audioFilePicker() = [&](const QStringList &, std::function<void(const QUrl &)> done) {
        ++opened;
        done(answer);
    };
    // A fixed length of 7 s makes the value recognisable in the duration field of the upload.
    audioDurationReader() = [](QString) -> QCoro::Task<int> { co_return 7; };
    store->setCreateOpen(true);
    // A pick that is no audio is refused with the reason; a playlist is no audio.
    answer = QUrl::fromLocalFile(path("defaults.ini"));
    modal.pickAudioFile();
    EXPECT_EQ(modal.errorMessage(),
              "\u201Cdefaults.ini\u201D isn\u2019t an audio file. Choose a recording such as an "
              "MP3, WAV or WEBM file.");
    QFile playlist(path("mix.m3u"));
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n" + path("talk").toUtf8() + "\n");
    playlist.close();
    answer = QUrl::fromLocalFile(path("mix.m3u"));
    modal.pickAudioFile();
    EXPECT_TRUE(modal.errorMessage().startsWith("\u201Cmix.m3u\u201D"))
        << modal.errorMessage().toStdString();
    EXPECT_TRUE(store->isCreateOpen());
    // The file has no extension, so only its first bytes can show that it is audio.
    QFile wav(path("talk"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    // The length of 16 is given because the header contains zero bytes, at which a QByteArray made
    // from the bare literal would stop.
    wav.write(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(4096, '\x07'));
    wav.close();
    answer = QUrl::fromLocalFile(path("talk"));
    modal.pickAudioFile();
    EXPECT_EQ(opened, 3);
    // An import that begins clears the reason of the last refusal.
    EXPECT_EQ(modal.errorMessage(), "");
    ASSERT_TRUE(waitUntil(
        [&] { return !requestsTo(service, "POST", "/api/notes/process").isEmpty(); }, 10s));
    // Three picks but one upload: the two refused files never reached the service.
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/process").size(), 1);
    EXPECT_EQ(fieldOf(requestsTo(service, "POST", "/api/notes/process").first(), "duration"), "7");
    // Both hooks outlast the test, so they are put back here: the picker is emptied and the reader
    // gives a length of 0 again.
    audioFilePicker() = nullptr;
    audioDurationReader() = [](QString) -> QCoro::Task<int> { co_return 0; };
}

TEST_F(RecorderControlsTest, ImportUploadsWithTheTemplateReadAtTheStartAndCloses)
{
    // The file's length takes a moment to measure; the user picks another chip meanwhile.
    audioDurationReader() = [](QString) -> QCoro::Task<int> {
        // The timer is a local of the coroutine and so stays alive while it is suspended. It runs
        // on real time, not on the manual clock, which leaves 50 ms during which the import has
        // begun but the length isn't known.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50ms);
        co_await timer;
        co_return 42;
    };
    const QString file = path("talk.wav");
    QFile wav(file);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(4096, '\x07'));
    wav.close();

    CreateNoteModel modal(store.get(), coordinator.get(), defaults.get());
    modal.selectTemplate(TemplateChoice { "meeting-minutes", "Meeting Minutes" });
    // An old message is put there so that its removal by the import can be seen.
    modal.setErrorMessage("old");
    store->setCreateOpen(true);
    // A drop of something that is not audio is taken and ignored; only local files count.
    EXPECT_FALSE(modal.handleDrop({ QUrl("https://example.com/a.mp3") }));
    EXPECT_TRUE(modal.handleDrop({ QUrl::fromLocalFile(path("defaults.ini")) }));
    // Two audio names are dropped together, but only the first is imported, as the single upload
    // below confirms.
    EXPECT_TRUE(
        modal.handleDrop({ QUrl::fromLocalFile(file), QUrl::fromLocalFile(path("x.mp3")) }));
    EXPECT_EQ(modal.errorMessage(), "");
    // Changes the template while the length is still being measured. The upload must carry
    // meeting-minutes, the one in use when the file was dropped. The modal is also still open
    // here, since it closes only after the measuring.
    modal.selectTemplate(TemplateChoice { "brainstorm-session", "Brainstorm Session" });
    EXPECT_TRUE(store->isCreateOpen());

    ASSERT_TRUE(waitUntil([&] { return !store->isCreateOpen(); }));
    ASSERT_TRUE(waitUntil(
        [&] { return !requestsTo(service, "POST", "/api/notes/process").isEmpty(); }, 10s));
    const QList<RecordedRequest> uploads = requestsTo(service, "POST", "/api/notes/process");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(fieldOf(uploads.first(), "templateId"), "meeting-minutes");
    EXPECT_EQ(fieldOf(uploads.first(), "duration"), "42");
    // The 4096 equal bytes come from the file's body, so finding them shows that the content
    // itself was sent.
    EXPECT_TRUE(uploads.first().body.contains(QByteArray(4096, '\x07')));
    EXPECT_TRUE(QFile::exists(file)); // the user's file stays where it was
    audioDurationReader() = [](QString) -> QCoro::Task<int> { co_return 0; };
}

// Follows one recording from the record tab: the first toggle starts it and closes the modal, the
// template is fixed meanwhile, and a toggle in the reopened modal stops it and uploads it with
// that template.
TEST_F(RecorderControlsTest, RecordTabStartsClosesLocksTemplateAndStopsWithIt)
{
    VESKO_REQUIRE_COMPONENT(audioAvailable(), "the audio server");
    coordinator->setSignedInUserId(QStringLiteral("u-1"));
    CreateNoteModel modal(store.get(), coordinator.get(), defaults.get());
    modal.selectTemplate(TemplateChoice { "action-item-tracker", "Action Item Tracker" });
    modal.setErrorMessage("old");
    store->setCreateOpen(true);
    EXPECT_EQ(modal.recorderTime(), "00:00");
    EXPECT_FALSE(modal.isRecordingLook());

    modal.toggleRecording();
    EXPECT_EQ(modal.errorMessage(), "");
    ASSERT_TRUE(waitUntil([&] { return recorder->phase() == Phase::Recording; }));
    ASSERT_TRUE(waitUntil([&] { return !store->isCreateOpen(); }));
    EXPECT_TRUE(modal.isRecordingLook());
    EXPECT_TRUE(modal.isTemplateLocked());
    // While the template is locked, a chip is ignored without an error and the gallery refuses to
    // open, so the note keeps the template it started with.
    modal.selectTemplate(TemplateChoice { "meeting-minutes", "Meeting Minutes" });
    EXPECT_EQ(modal.templateId(), "action-item-tracker");
    modal.setGalleryOpen(true);
    EXPECT_FALSE(modal.isGalleryOpen());

    // A second and a half of the microphone, with a tone on the other side: the audio comes
    // once the audio server has started the streams, which a loaded machine takes a while for.
    QProcess *tone = server.playTone(1, 0.3);
    // The manifest exists because the recorder is in the Recording phase, and its id names the
    // folder that holds this recording's microphone file.
    const QString mic = recorder->store().folderPath(recorder->manifest()->id) + "/mic.pcm";
    ASSERT_TRUE(waitUntil([&] {
        // Three bytes per unit of the sample rate make one and a half seconds of two-byte samples.
        // Waiting for the file's size rather than for a fixed time keeps a slow start of the
        // streams from cutting the recording short.
        return tone->state() == QProcess::NotRunning
            && RecordingStore::fileSize(mic) >= 3 * RecordingTrack::kSampleRate;
    })) << "the recording never held the tone and a second and a half of the microphone";
    store->setCreateOpen(true);
    // The same call that started the recording now stops it, because the recorder is running.
    modal.toggleRecording();
    ASSERT_TRUE(waitUntil([&] { return !store->isCreateOpen(); }));
    ASSERT_TRUE(waitUntil([&] {
        return !requestsTo(service, "POST", "/api/notes/process").isEmpty();
    })) << "the recording was never uploaded";
    EXPECT_EQ(fieldOf(requestsTo(service, "POST", "/api/notes/process").first(), "templateId"),
              "action-item-tracker");
}
