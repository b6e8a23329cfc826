/*
 * Tests the objects that stand between the workspace store and its views, along with a few plain
 * functions that decide what an account, an avatar or a toast looks like. The functions run over
 * tables of cases. The other tests take a store from the fixture, attach a model to it with
 * setStore or publish, then change one side and read the result on the other. The fixture also
 * supplies a fake service with scripted replies and a clock that moves only when advanced. Effects
 * that pass through the service arrive later, so those checks wait with waitUntil or run before
 * they read the store.
 */
#include "app/account_presentation.h"
#include "app/delete_note_dialog_model.h"
#include "app/overlay_stack.h"
#include "app/ready_alert_countdown.h"
#include "app/sidebar_tabs_model.h"
#include "app/toast_look.h"
#include "app/workspace_commands.h"
#include "app/workspace_root.h"
#include "app/workspace_view_model.h"
#include "recording/recording_store.h"
#include "store/store_fixture.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace vesko::test {
namespace {

// The id is fixed at u-1, so cases differ only in the fields passed in. A missing name and an
// empty one stay distinct, because avatarInitialSource treats them differently.
VeskoUser userWith(std::optional<QString> displayName, QString email,
                   std::optional<QString> avatarUrl = std::nullopt)
{
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = std::move(email);
    user.displayName = std::move(displayName);
    user.avatarUrl = std::move(avatarUrl);
    return user;
}

// The name is trimmed first, and if nothing is left the part of the email before the at sign is
// used. So a name of three spaces with grace.hopper's address gives "grace.hopper". An address
// that has nothing before the at sign ends at "Account", while one with no at sign is used whole.
TEST(AccountDisplayName, FallsBackFromNameToEmailToAccount)
{
    struct Case
    {
        std::optional<QString> displayName;
        QString email;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("  Ada Lovelace \n"), "ada@example.com", "Ada Lovelace" },
        { std::nullopt, "ada@example.com", "ada" },
        { QStringLiteral(""), "ada@example.com", "ada" },
        { QStringLiteral("   "), "grace.hopper@example.com", "grace.hopper" },
        { std::nullopt, "", "Account" },
        { std::nullopt, "@example.com", "Account" },
        { std::nullopt, "no-at-sign", "no-at-sign" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(accountDisplayName(userWith(c.displayName, c.email)), c.expected)
            << c.email.toStdString();
}

// avatarInitialSource picks the text and avatarInitial takes its first character in upper case.
// Only a missing name leads to the email, so no name with zoe's address gives "Z". An empty name
// is kept as it is and gives "U", even though an email is there.
TEST(AvatarInitial, TakesTheUntrimmedNameElseTheEmail)
{
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(QStringLiteral("ada"), "x@y.z"))), "A");
    // A name of spaces shows a space; an empty name shows "U".
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(QStringLiteral("  "), "x@y.z"))), " ");
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(QStringLiteral(""), "x@y.z"))), "U");
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(std::nullopt, "zoe@y.z"))), "Z");
    // The four UTF-8 bytes are one character, which a QString stores as two UTF-16 units. Taking
    // only the first QChar would cut it in half, so the initial has to be taken by code point.
    EXPECT_EQ(avatarInitial(QString::fromUtf8("\xF0\x9F\x98\x80 smile")),
              QString::fromUtf8("\xF0\x9F\x98\x80"));
}

// The cases check only whether an address comes back, not what it looks like. An earlier failure
// overrides everything else: the same picture that loads at first is refused once failed is true,
// for an outside host and for the service's own origin alike.
TEST(AvatarImageURL, LoadsOnlyOutsideHttpsPicturesOrTheServicesOwnThatHaveNotFailed)
{
    // The origin has to match in host and port. With the service on port 8787, a picture on port
    // 8788 is refused, and so is one under the name localhost, although both names usually mean
    // the same machine.
    const QUrl localService(QStringLiteral("http://127.0.0.1:8787"));
    struct Case
    {
        std::optional<QString> url;
        bool failed;
        // An empty URL means that no service is given. Plain http then has nothing to match, so
        // the picture on port 8787 that loads with localService is refused here.
        QUrl service;
        bool loads;
    };
    const Case cases[] = {
        { std::nullopt, false, {}, false },
        { QStringLiteral(""), false, {}, false },
        { QStringLiteral("https://cdn.example.com/a.png"), false, {}, true },
        { QStringLiteral("HTTPS://cdn.example.com/a.png"), false, {}, true },
        { QStringLiteral("https://cdn.example.com/a.png"), true, {}, false },
        { QStringLiteral("https://cdn.example.com/logo.svg"), false, {}, false },
        { QStringLiteral("https://api.vesko.ai/avatars/1.png"), false, {}, false },
        { QStringLiteral("not a url at all"), false, {}, false },
        // Nothing of this machine, nor a picture that travels in the clear.
        { QStringLiteral("http://cdn.example.com/a.png"), false, {}, false },
        { QStringLiteral("file:///home/user/.ssh/id_rsa"), false, {}, false },
        { QStringLiteral("qrc:/Vesko/App/Main.qml"), false, {}, false },
        { QStringLiteral("data:image/png;base64,iVBORw0KGgo="), false, {}, false },
        { QStringLiteral("ftp://cdn.example.com/a.png"), false, {}, false },
        { QStringLiteral("https:///a.png"), false, {}, false },
        // The service's own origin, plain http on a developer's machine, and only that.
        { QStringLiteral("http://127.0.0.1:8787/avatars/1.png"), false, localService, true },
        { QStringLiteral("http://127.0.0.1:8788/avatars/1.png"), false, localService, false },
        { QStringLiteral("http://localhost:8787/avatars/1.png"), false, localService, false },
        { QStringLiteral("http://127.0.0.1:8787/avatars/1.png"), true, localService, false },
        { QStringLiteral("http://127.0.0.1:8787/avatars/1.png"), false, {}, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(avatarImageURL(c.url, c.failed, c.service).has_value(), c.loads)
            << c.url.value_or("nil").toStdString() << " with "
            << c.service.toString().toStdString();
}

// Matching ignores case and looks inside words, so "FAILED" and "Errors" both count. The flag can
// only add to this: "Note deleted" is no error by its words but becomes one when marked. Empty
// text without the flag is no error.
TEST(ToastLook, FailureWordsAnywhereOrTheFlagMakeAnError)
{
    struct Case
    {
        const char *text;
        bool marked;
        bool error;
    };
    const Case cases[] = {
        { "Upload FAILED", false, true },     { "An Error occurred", false, true },
        { "Errors were found", false, true }, { "Note deleted", false, false },
        { "Note deleted", true, true },       { "", false, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(toastLooksLikeError(QString::fromUtf8(c.text), c.marked), c.error) << c.text;
}

// Adds sample notes to StoreTest, which provides the store, the fake service and the clock that
// the tests below use.
class WorkspaceShellTest : public StoreTest
{
protected:
    // The newer note comes first: n-1 is dated 4 March and n-2 3 March. Tests refer to these ids
    // and titles directly, so a change here has to be carried through them.
    QJsonArray twoNotes() const
    {
        return { noteJson("n-1", "2026-03-04T10:00:00Z", "Standup"),
                 noteJson("n-2", "2026-03-03T10:00:00Z", "Planning") };
    }
};

// Runs the commands before a store is published, while it is published and after it is withdrawn.
// The commands hold only a pointer to the store, so whoever publishes one has to withdraw it
// before it is destroyed. Withdrawing compares that pointer, and a different store changes
// nothing.
TEST_F(WorkspaceShellTest, CommandsActOnThePublishedStoreOnly)
{
    WorkspaceCommands commands;
    // Without a store nothing happens and nothing breaks.
    commands.newNote();
    commands.toggleSettings();
    commands.showTab("ask");
    commands.syncNow();
    EXPECT_FALSE(commands.hasStore());

    WorkspaceStore &s = makeStore();
    commands.publish(&s);
    EXPECT_TRUE(commands.hasStore());

    // Open settings block a new note. They are closed again before the next call, so that only the
    // search palette is left to influence it.
    s.setSettingsOpen(true);
    commands.newNote();
    EXPECT_FALSE(s.isCreateOpen());
    s.setSettingsOpen(false);
    s.setSearchOpen(true); // the search palette does not block a new note
    commands.newNote();
    EXPECT_TRUE(s.isCreateOpen());

    // The palette was opened above and newNote must have left it open. Had newNote closed it, this
    // toggle would open it and the check would fail.
    commands.toggleSearch();
    EXPECT_FALSE(s.isSearchOpen());

    // Starting on the voice page makes the move to the account page visible. Opening the settings
    // also sends a request for them, which is why the check on the service waits.
    s.setSettingsTab(SettingsTab::voice);
    commands.toggleSettings();
    EXPECT_TRUE(s.isSettingsOpen());
    EXPECT_EQ(s.settingsTab(), SettingsTab::account);
    EXPECT_TRUE(
        waitUntil([&] { return !requestsTo(service, "GET", "/api/user/settings").isEmpty(); }));
    commands.toggleSettings();
    EXPECT_FALSE(s.isSettingsOpen());

    commands.showTab("actions");
    EXPECT_EQ(s.workspaceTab(), WorkspaceTab::actions);
    commands.toggleSidebar();
    EXPECT_TRUE(s.isSidebarCollapsed());

    // Another store leaving does not withdraw this one.
    WorkspaceStore other(user(), std::nullopt, APIConfiguration { service.baseUrl() });
    commands.withdraw(&other);
    EXPECT_EQ(commands.store(), &s);
    commands.withdraw(&s);
    EXPECT_FALSE(commands.hasStore());
}

// The countdown works in ticks of 50 ms taken from the test clock, so the test steps to the exact
// tick on which the alert ends without any real waiting.
TEST_F(WorkspaceShellTest, ReadyAlertEndsOnThe141stTickAndPausesWhileHovered)
{
    WorkspaceStore &s = makeStore();
    s.setReadyAlert(ReadyAlert { "n-1", "Standup" });
    ReadyAlertCountdown countdown;
    countdown.setStore(&s);
    countdown.setNoteId("n-1");
    ASSERT_TRUE(countdown.running());

    // 140 ticks of 50 ms are 7 seconds. The alert still stands at that point, with a little time
    // remaining.
    clock.advance(std::chrono::milliseconds(140 * 50));
    EXPECT_TRUE(s.readyAlert().has_value());
    EXPECT_GT(countdown.remaining(), 0.0);

    // Ten seconds would be 200 ticks, far more than the single one that is left. The alert
    // surviving them shows that hovering stops the count rather than only delaying its end.
    countdown.setHovered(true);
    clock.advance(10s);
    EXPECT_TRUE(s.readyAlert().has_value());
    countdown.setHovered(false);

    // One more tick is the 141st, at 7050 ms of unhovered time. It clears the store's alert and
    // leaves the fraction at exactly zero.
    clock.advance(50ms);
    EXPECT_FALSE(s.readyAlert().has_value());
    EXPECT_EQ(countdown.fraction(), 0.0);
    // Nothing keeps ticking once the alert has run out.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

// The countdown belongs to n-1 while the store's alert names n-2. Running out clears the alert
// only if it is the countdown's own, whereas dismiss makes no such comparison.
TEST_F(WorkspaceShellTest, AnExpiredAlertLeavesAnotherNotesAlertAlone)
{
    WorkspaceStore &s = makeStore();
    ReadyAlertCountdown countdown;
    countdown.setStore(&s);
    countdown.setNoteId("n-1");
    s.setReadyAlert(ReadyAlert { "n-2", "Planning" });

    // Eight seconds are 160 ticks, which is past the 141 that end an alert.
    clock.advance(8s);
    ASSERT_TRUE(s.readyAlert().has_value());
    EXPECT_EQ(s.readyAlert()->noteId, "n-2");

    // The buttons clear the alert whichever note it names.
    countdown.dismiss();
    EXPECT_FALSE(s.readyAlert().has_value());
}

// The store starts on the ask tab so that the switch to notes can be seen. The alert is cleared
// within the call itself, while the tab follows later.
TEST_F(WorkspaceShellTest, OpenNoteSelectsTheAlertsNoteOnTheNotesTab)
{
    storeWithNotes(twoNotes());
    store->setWorkspaceTab(WorkspaceTab::ask);
    store->setReadyAlert(ReadyAlert { "n-2", "Planning" });
    ReadyAlertCountdown countdown;
    countdown.setStore(store.get());
    countdown.setNoteId("n-2");

    countdown.openNote();
    EXPECT_FALSE(store->readyAlert().has_value());
    ASSERT_TRUE(waitUntil([&] { return store->workspaceTab() == WorkspaceTab::notes; }));
    // Read without a second wait, so the selection has to be in place by the time the tab changes.
    EXPECT_EQ(store->selectedNoteId(), std::optional<QString>("n-2"));
}

// The dialog remembers the id of the note that was selected when it was opened, and confirm uses
// that id instead of the current selection. Without this, a selection that moves in the meantime
// would delete the wrong note.
TEST_F(WorkspaceShellTest, DeleteDialogDeletesTheNoteItWasOpenedFor)
{
    storeWithNotes(twoNotes());
    // Both deletions would succeed, so one sent for the wrong note would show in the requests and
    // in the remaining list instead of being hidden by an error reply.
    service.on("DELETE", "/api/notes/n-1", FakeReply::empty(204));
    service.on("DELETE", "/api/notes/n-2", FakeReply::empty(204));
    run(store->selectNote("n-1"));
    store->setDeleteConfirmOpen(true);
    DeleteNoteDialogModel dialog;
    dialog.setStore(store.get());
    EXPECT_EQ(dialog.noteId(), "n-1");

    // The selection moves while the dialog stands open.
    run(store->selectNote("n-2"));
    dialog.confirm();
    ASSERT_TRUE(waitUntil([&] { return !store->isDeleteConfirmOpen(); }));

    EXPECT_EQ(requestsTo(service, "DELETE", "/api/notes/n-1").size(), 1);
    EXPECT_TRUE(requestsTo(service, "DELETE", "/api/notes/n-2").isEmpty());
    EXPECT_EQ(noteIds(store->notes()), QStringList { "n-2" });
    EXPECT_FALSE(dialog.isBusy());
}

// The dialog still holds the id of n-1 after the note has left the store. Confirming then has
// nothing to delete, so it just closes the dialog and sends no request.
TEST_F(WorkspaceShellTest, DeleteDialogForANoteThatWentAwayDeletesNothing)
{
    storeWithNotes(twoNotes());
    run(store->selectNote("n-1"));
    store->setDeleteConfirmOpen(true);
    DeleteNoteDialogModel dialog;
    dialog.setStore(store.get());
    // The second list names the notes to take out, here the one the dialog was opened for.
    store->merge({}, { "n-1" }, false);

    dialog.confirm();
    // Checked without waiting, because with no request to send the dialog closes within confirm
    // itself.
    EXPECT_FALSE(store->isDeleteConfirmOpen());
    for (const RecordedRequest &request : service.requests())
        EXPECT_NE(request.method, "DELETE");
}

// A failed deletion has to leave the dialog ready for another try: still open, no longer busy, and
// with its button back to the normal title. Closing it by hand must work as well.
TEST_F(WorkspaceShellTest, DeleteDialogStaysOpenAndUsableAfterAFailure)
{
    storeWithNotes(twoNotes());
    service.on("DELETE", "/api/notes/n-1",
               FakeReply::json(500, QJsonObject { { "error", "Database unavailable" } }));
    run(store->selectNote("n-1"));
    store->setDeleteConfirmOpen(true);
    DeleteNoteDialogModel dialog;
    dialog.setStore(store.get());

    dialog.confirm();
    // The toast is the sign that the error reply has been handled. Only after it do the checks on
    // the dialog mean anything, since until then the deletion is still running.
    ASSERT_TRUE(waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_TRUE(store->isDeleteConfirmOpen());
    EXPECT_FALSE(dialog.isBusy());
    EXPECT_EQ(dialog.confirmTitle(), "Delete note");
    dialog.dismiss();
    EXPECT_FALSE(store->isDeleteConfirmOpen());
}

// Removal depends only on the user id and the recording store, so it works with null for the
// workspace and its store. Another user's recordings in the same folder must stay.
TEST_F(WorkspaceShellTest, AccountDeletionRemovesTheUsersRecordingsEvenWithoutItsWorkspace)
{
    // Shared ownership lets work on another thread keep the recording store alive after
    // accountDeleted has returned.
    auto recordings = std::make_shared<RecordingStore>(path("Recordings"));
    // Writes a finished recording for the given user. endLive follows create so that none of the
    // recordings still counts as live when the deletion runs.
    auto save = [&](const QString &id, const QString &userId) {
        RecordingManifest manifest;
        manifest.id = id;
        manifest.userId = userId;
        manifest.createdAt = QStringLiteral("2026-03-04T10:00:00.000Z");
        manifest.templateId = QStringLiteral("default-summary");
        manifest.templateName = QStringLiteral("Default Summary");
        manifest.state = RecordingManifest::State::Finished;
        recordings->create(manifest);
        recordings->endLive(id);
    };
    save("rec-mine-1", "u-1");
    save("rec-mine-2", "u-1");
    save("rec-theirs", "u-2");

    // The workspace (and its store) closed before the callback ran.
    WorkspaceRoot::accountDeleted(nullptr, nullptr, "u-1", recordings);

    // Removed off the main thread.
    const auto left
        = [&] { return QDir(path("Recordings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    // Each recording is a folder named by its id. Waiting for the exact list proves both halves at
    // once: the two folders of u-1 go and the one of u-2 stays.
    EXPECT_TRUE(waitUntil([&] { return left() == QStringList { "rec-theirs" }; }))
        << left().join(' ').toStdString();
}

// The title comes from the store's alert, but only when that alert has the countdown's note id. It
// is empty without an alert and turns empty again as soon as the alert names n-2, so a view on its
// way out never shows another note's title.
TEST_F(WorkspaceShellTest, TheAlertNamesItsNoteOnlyWhileTheStoresAlertIsItsOwn)
{
    storeWithNotes(twoNotes());
    ReadyAlertCountdown countdown;
    countdown.setStore(store.get());
    countdown.setNoteId("n-1");
    EXPECT_EQ(countdown.title(), "");
    store->setReadyAlert(ReadyAlert { "n-1", "Standup" });
    EXPECT_EQ(countdown.title(), "Standup");
    store->setReadyAlert(ReadyAlert { "n-2", "Planning" });
    EXPECT_EQ(countdown.title(), "");
    // A view model with no store attached must still give a web address, and an https one.
    EXPECT_EQ(WorkspaceViewModel().webAppURL().scheme(), "https");
}

using Layer = OverlayStack::Layer;

// The store's overlay flags, one per name, as a case of a table sets them.
struct OverlayFlags
{
    // The order matters. Designated initialisers have to name the fields in the order of
    // declaration, and the "everything open" case sets all ten by position. Flags that a case
    // leaves out stay false.
    bool menu = false, alert = false, create = false, settings = false, share = false,
         gallery = false, dialog = false, search = false, about = false, toast = false;
};

// Adds one helper that brings a stack and its store into the state a table row describes.
class OverlayStackTest : public WorkspaceShellTest
{
protected:
    // The account menu and About are opened on the stack itself, the others through the store. The
    // stack must already be attached to that same store, since the menu does not open without one.
    // The menu is toggled, so it must start closed.
    void open(OverlayStack &stack, const OverlayFlags &flags)
    {
        if (flags.menu)
            stack.toggleAccountMenu();
        if (flags.alert)
            store->setReadyAlert(ReadyAlert { "n-1", "Standup" });
        store->setCreateOpen(flags.create);
        store->setSettingsOpen(flags.settings);
        store->setShareOpen(flags.share);
        if (flags.gallery)
            store->setTemplateGalleryIntent(TemplateGalleryIntent::append());
        store->setDeleteConfirmOpen(flags.dialog);
        store->setSearchOpen(flags.search);
        if (flags.about)
            stack.openAbout();
        if (flags.toast)
            store->showToast("Saved", true);
    }
};

// layers() lists the overlays from the bottom up, and the position of each is fixed by its kind.
// The rows of the model must match that list in number.
TEST_F(OverlayStackTest, StacksTheOpenOverlaysInOneFixedOrder)
{
    struct Case
    {
        const char *name;
        OverlayFlags flags;
        // False gives a store without notes. The share and gallery flags are then set but produce
        // no layer, while the delete dialog still appears.
        bool withNotes;
        QList<Layer> layers;
    };
    const Case cases[] = {
        { "nothing open", {}, true, {} },
        { "everything open",
          { true, true, true, true, true, true, true, true, true, true },
          true,
          { Layer::accountMenu, Layer::readyAlert, Layer::newNote, Layer::settings, Layer::share,
            Layer::templateGallery, Layer::deleteNote, Layer::search, Layer::about,
            Layer::toast } },
        { "the toast stands above a modal and the palette",
          { .settings = true, .search = true, .toast = true },
          true,
          { Layer::settings, Layer::search, Layer::toast } },
        { "the alert lies beneath a modal",
          { .alert = true, .create = true },
          true,
          { Layer::readyAlert, Layer::newNote } },
        { "share and gallery need a note",
          { .share = true, .gallery = true, .dialog = true },
          false,
          { Layer::deleteNote } },
    };
    for (const Case &c : cases) {
        if (c.withNotes)
            storeWithNotes(twoNotes());
        else
            makeStore();
        // The stack lives for one case only, so it is gone before the next case replaces the
        // store, and its own About and account menu start closed each time.
        OverlayStack stack;
        // The tester follows the model's signals and checks that they agree with the rows while
        // overlays come and go, which a look at the final list would miss.
        QAbstractItemModelTester tester(&stack);
        stack.setStore(store.get());
        open(stack, c.flags);
        EXPECT_EQ(stack.layers(), c.layers) << c.name;
        EXPECT_EQ(stack.rowCount(), c.layers.size()) << c.name;
    }
}

// The question before a quit that would cut an upload short stands above everything but the
// toast; Escape, like its Cancel, takes it away.
TEST_F(OverlayStackTest, TheQuitQuestionStandsAboveAboutAndEscapeClosesIt)
{
    storeWithNotes(twoNotes());
    OverlayStack stack;
    QAbstractItemModelTester tester(&stack);
    stack.setStore(store.get());
    open(stack, { .about = true, .toast = true });
    // Opened after the toast but placed beneath it, which shows that the order does not follow the
    // time of opening.
    stack.openQuitConfirm();
    EXPECT_EQ(stack.layers(), (QList<Layer> { Layer::about, Layer::quitConfirm, Layer::toast }));
    EXPECT_TRUE(stack.handleKey(Qt::Key_Escape));
    EXPECT_EQ(stack.layers(), (QList<Layer> { Layer::about, Layer::toast }));
    stack.openQuitConfirm();
    // close takes the layer by name. The question is opened again first because Escape has already
    // removed it.
    stack.close("quitConfirm");
    EXPECT_EQ(stack.layers(), (QList<Layer> { Layer::about, Layer::toast }));
}

// The key travels from the top layer down, past those that ignore it, and closes at most one. With
// the palette and a toast open, it passes the toast, closes the palette and leaves the toast
// standing. Share, new-note and settings are not closed from here, as they handle Escape
// themselves.
TEST_F(OverlayStackTest, EscapeGoesToTheTopmostOverlayThatTakesIt)
{
    struct Case
    {
        const char *name;
        OverlayFlags flags;
        // The expected return value of handleKey. False means that the stack did not use the key,
        // so it is left for the view that has the focus.
        bool taken;
        QList<Layer> after;
    };
    const Case cases[] = {
        { "nothing open", {}, false, {} },
        { "the palette before the dialog",
          { .dialog = true, .search = true },
          true,
          { Layer::deleteNote } },
        { "the dialog before the gallery",
          { .gallery = true, .dialog = true },
          true,
          { Layer::templateGallery } },
        { "the palette before the gallery",
          { .gallery = true, .search = true },
          true,
          { Layer::templateGallery } },
        { "the share modal takes its own key", { .share = true }, false, { Layer::share } },
        { "About above the palette", { .search = true, .about = true }, true, { Layer::search } },
        { "the new-note and settings modals keep Escape rules of their own",
          { .create = true, .settings = true },
          false,
          { Layer::newNote, Layer::settings } },
        { "the account menu closes", { .menu = true }, true, {} },
        { "the toast and the alert let it pass",
          { .alert = true, .toast = true },
          false,
          { Layer::readyAlert, Layer::toast } },
        { "past the toast to the palette",
          { .search = true, .toast = true },
          true,
          { Layer::toast } },
    };
    for (const Case &c : cases) {
        storeWithNotes(twoNotes());
        OverlayStack stack;
        stack.setStore(store.get());
        open(stack, c.flags);
        EXPECT_EQ(stack.handleKey(Qt::Key_Escape), c.taken) << c.name;
        EXPECT_EQ(stack.layers(), c.after) << c.name;
    }
    // Only Escape is an overlay's key.
    storeWithNotes(twoNotes());
    OverlayStack stack;
    stack.setStore(store.get());
    store->setSearchOpen(true);
    EXPECT_FALSE(stack.handleKey(Qt::Key_Return));
    EXPECT_TRUE(store->isSearchOpen());
}

// isCovered tells a modal with its own Escape rule whether the key belongs to something above it.
// Settings under the palette or About are covered. Settings under a toast are not, because a toast
// lets Escape pass, and neither are settings that merely stand above the new-note modal.
TEST_F(OverlayStackTest, AModalKnowsWhenAnOverlayThatTakesEscapeStandsAboveIt)
{
    struct Case
    {
        const char *name;
        OverlayFlags flags;
        bool covered;
    };
    const Case cases[] = {
        { "alone", { .settings = true }, false },
        { "a toast passes", { .settings = true, .toast = true }, false },
        { "About above", { .settings = true, .about = true }, true },
        { "the palette above", { .settings = true, .search = true }, true },
        { "beneath the new-note modal only", { .create = true, .settings = true }, false },
    };
    for (const Case &c : cases) {
        storeWithNotes(twoNotes());
        OverlayStack stack;
        stack.setStore(store.get());
        open(stack, c.flags);
        EXPECT_EQ(stack.isCovered("settings"), c.covered) << c.name;
    }
}

// What Escape does to the delete dialog depends on the store's state: it closes the dialog while
// idle and is swallowed while a deletion runs.
TEST_F(OverlayStackTest, EscapeDuringADeletionIsSwallowedAndKeepsTheDialog)
{
    // The service holds the deletion open, so the store stays in its deleting state.
    storeWithNotes(twoNotes());
    service.on("DELETE", "/api/notes/n-1", FakeReply::stall());
    OverlayStack stack;
    QAbstractItemModelTester tester(&stack);
    stack.setStore(store.get());
    store->setDeleteConfirmOpen(true);
    EXPECT_EQ(stack.escapeOf(Layer::deleteNote), OverlayEscape::Closes);
    // The test selects no note itself, so it relies on one being selected once the notes have
    // loaded.
    store->requestDeleteSelectedNote();
    ASSERT_TRUE(waitUntil([&] { return store->isDeletingNote(); }));
    EXPECT_EQ(stack.escapeOf(Layer::deleteNote), OverlayEscape::Swallows);

    // True although nothing closes: a swallowed key counts as used, so it does not go on to
    // whatever lies beneath.
    EXPECT_TRUE(stack.handleKey(Qt::Key_Escape));
    EXPECT_TRUE(store->isDeleteConfirmOpen());
    // Nor does a click beside it close it.
    stack.close(QStringLiteral("deleteNote"));
    EXPECT_TRUE(store->isDeleteConfirmOpen());
}

// Views are tied to rows, so a row that is removed and inserted again would restart its view.
// Persistent indexes show the difference, because they follow a row that moves and become invalid
// when it is removed.
TEST_F(OverlayStackTest, AnOverlayKeepsItsRowUntilItIsReplaced)
{
    storeWithNotes(twoNotes());
    OverlayStack stack;
    QAbstractItemModelTester tester(&stack);
    stack.setStore(store.get());
    store->setReadyAlert(ReadyAlert { "n-1", "Standup" });
    store->showToast("Saved", true);
    // The alert is row 0 and the toast row 1. Opening the settings puts them in between, which
    // moves the toast to row 2 and back to 1 when they close. A model that reset itself instead
    // would invalidate both indexes.
    const QPersistentModelIndex alert = stack.index(0);
    const QPersistentModelIndex toast = stack.index(1);

    // Another overlay opening or closing leaves the standing rows (and their views) alone.
    store->setSettingsOpen(true);
    store->setSettingsOpen(false);
    EXPECT_TRUE(alert.isValid());
    EXPECT_TRUE(toast.isValid());
    EXPECT_EQ(toast.data(OverlayStack::LayerRole).toString(), "toast");

    // A new toast and an alert for another note are new overlays: their views start again.
    store->showToast("Saved", true);
    // The text is the same as before, so a toast is told apart by each call that shows it and not
    // by its words.
    EXPECT_FALSE(toast.isValid());
    store->setReadyAlert(ReadyAlert { "n-2", "Planning" });
    EXPECT_FALSE(alert.isValid());
    // The key role of an alert is its note id, which is why a different note makes a new row while
    // the layer stays the same.
    EXPECT_EQ(stack.index(0).data(OverlayStack::LayerKeyRole).toString(), "n-2");
}

TEST_F(OverlayStackTest, EveryOverlayButTheToastCoversTheContent)
{
    // The action items hub's shortcuts rest while anything but a toast covers it.
    storeWithNotes(twoNotes());
    OverlayStack stack;
    stack.setStore(store.get());
    // Created after setStore so that attaching is not counted. The five signals are the toast
    // appearing, then the settings opening and closing, then the palette opening and closing.
    QSignalSpy changed(&stack, &OverlayStack::countChanged);
    store->showToast("Saved", true);
    EXPECT_FALSE(stack.coversContent());
    store->setSettingsOpen(true);
    EXPECT_TRUE(stack.coversContent());
    store->setSettingsOpen(false);
    store->setSearchOpen(true);
    EXPECT_TRUE(stack.coversContent());
    store->setSearchOpen(false);
    EXPECT_FALSE(stack.coversContent());
    EXPECT_EQ(changed.count(), 5);
}

// The rows from the bottom up are the alert, the delete dialog and the toast. The alert sits in a
// corner and leaves the focus where it is, whereas the dialog fills the window and takes it.
TEST_F(OverlayStackTest, SaysWhereEachOverlayStandsAndWhetherItTakesTheFocus)
{
    storeWithNotes(twoNotes());
    OverlayStack stack;
    stack.setStore(store.get());
    open(stack, { .alert = true, .dialog = true, .toast = true });
    auto role = [&](int row, OverlayStack::Role which) { return stack.index(row).data(which); };
    EXPECT_EQ(role(0, OverlayStack::PlacementRole).toInt(),
              int(OverlayStack::Placement::TopTrailing));
    EXPECT_FALSE(role(0, OverlayStack::TakesFocusRole).toBool());
    EXPECT_EQ(role(1, OverlayStack::PlacementRole).toInt(), int(OverlayStack::Placement::Fill));
    EXPECT_TRUE(role(1, OverlayStack::TakesFocusRole).toBool());
    EXPECT_EQ(role(2, OverlayStack::PlacementRole).toInt(),
              int(OverlayStack::Placement::BottomCentre));
    EXPECT_EQ(stack.topLayer(), "toast");
}

// The menu is the stack's own state, yet it reacts to a change in the store: collapsing the
// sidebar closes it, so it does not stay open beside a sidebar of another shape.
TEST_F(OverlayStackTest, TheAccountMenuClosesWhenTheSidebarChangesForm)
{
    storeWithNotes(twoNotes());
    OverlayStack stack;
    stack.setStore(store.get());
    stack.toggleAccountMenu();
    EXPECT_TRUE(stack.accountMenuOpen());
    store->setSidebarCollapsed(true);
    EXPECT_FALSE(stack.accountMenuOpen());
    // Without a workspace there is no account to show.
    stack.setStore(nullptr);
    stack.toggleAccountMenu();
    EXPECT_FALSE(stack.accountMenuOpen());
}

// The outcome has to be the same from each starting point, including settings that are already
// open on another page. The last case starts on the account page, so the request cannot depend on
// the tab changing.
TEST_F(OverlayStackTest, TheSettingsItemOpensTheAccountPageWithFreshSettings)
{
    struct Case
    {
        const char *name;
        bool settingsOpen;
        SettingsTab tab;
    };
    const Case cases[] = {
        { "closed on another page", false, SettingsTab::voice },
        { "already open elsewhere", true, SettingsTab::preferences },
        { "already on the account page", false, SettingsTab::account },
    };
    for (const Case &c : cases) {
        storeWithNotes(twoNotes());
        OverlayStack stack;
        stack.setStore(store.get());
        store->setSettingsOpen(c.settingsOpen);
        store->setSettingsTab(c.tab);
        stack.toggleAccountMenu();
        // The settings may have been requested before this point, so the test looks for growth in
        // the count and not for a request as such.
        const qsizetype loadsBefore = requestsTo(service, "GET", "/api/user/settings").size();

        stack.openAccountSettings();
        EXPECT_FALSE(stack.accountMenuOpen()) << c.name;
        EXPECT_TRUE(store->isSettingsOpen()) << c.name;
        EXPECT_EQ(store->settingsTab(), SettingsTab::account) << c.name;
        EXPECT_TRUE(waitUntil([&] {
            return requestsTo(service, "GET", "/api/user/settings").size() > loadsBefore;
        })) << c.name;
    }
}

// The menu closes within the call, while the request to sign out reaches the callback later.
TEST_F(OverlayStackTest, SignOutClosesTheMenuAndAsksTheRootAfterSaving)
{
    storeWithNotes(twoNotes());
    // Empty until the callback runs, which keeps "not called yet" apart from the value false.
    // False is what is expected here: the user chose to leave and the session did not expire.
    std::optional<bool> expired;
    store->onSignOutRequested = [&](bool value) { expired = value; };
    OverlayStack stack;
    stack.setStore(store.get());
    stack.toggleAccountMenu();

    stack.signOutFromAccountMenu();
    EXPECT_FALSE(stack.accountMenuOpen());
    ASSERT_TRUE(waitUntil([&] { return expired.has_value(); }));
    EXPECT_FALSE(*expired);
}

// The three rows are the palette, About and the toast. The first and last belong to the store,
// while About belongs to the stack and needs no store to stay open or to take Escape.
TEST_F(OverlayStackTest, AStoreThatGoesTakesItsOverlaysAlong)
{
    storeWithNotes(twoNotes());
    OverlayStack stack;
    QAbstractItemModelTester tester(&stack);
    stack.setStore(store.get());
    stack.openAbout();
    store->setSearchOpen(true);
    store->showToast("Saved", true);
    ASSERT_EQ(stack.rowCount(), 3);
    // The store is destroyed while still attached, with no setStore(nullptr) before it. The stack
    // has to notice this by itself and drop the rows that came from the store.
    store.reset();
    EXPECT_EQ(stack.layers(), QList<Layer> { Layer::about });
    EXPECT_TRUE(stack.handleKey(Qt::Key_Escape));
    EXPECT_EQ(stack.rowCount(), 0);
}

// The model keeps no tab of its own to get out of step: select writes to the store, and the active
// role is expected to follow the store's tab.
TEST_F(WorkspaceShellTest, SidebarTabsFollowTheStoresTab)
{
    WorkspaceStore &s = makeStore();
    SidebarTabsModel tabs;
    QAbstractItemModelTester tester(&tabs);
    tabs.setStore(&s);
    ASSERT_EQ(tabs.rowCount(), 3);
    auto value = [&](int row, SidebarTabsModel::Role role) { return tabs.index(row).data(role); };
    EXPECT_EQ(value(0, SidebarTabsModel::TitleRole).toString(), "Notes");
    EXPECT_EQ(value(2, SidebarTabsModel::StripLabelRole).toString(), "Ask Vesko AI");
    EXPECT_EQ(value(2, SidebarTabsModel::TooltipBadgeRole).toString(), "AI");
    // Only the notes icon of the expanded sidebar has round caps; the strip's also the bars.
    EXPECT_TRUE(value(0, SidebarTabsModel::RoundCapsRole).toBool());
    EXPECT_FALSE(value(1, SidebarTabsModel::RoundCapsRole).toBool());
    EXPECT_EQ(value(0, SidebarTabsModel::StripIconRole).toString(), "notesBars");
    EXPECT_TRUE(value(0, SidebarTabsModel::ActiveRole).toBool());

    tabs.select("ask");
    EXPECT_EQ(s.workspaceTab(), WorkspaceTab::ask);
    EXPECT_FALSE(value(0, SidebarTabsModel::ActiveRole).toBool());
    EXPECT_TRUE(value(2, SidebarTabsModel::ActiveRole).toBool());
    // An unknown name is ignored, so the tab chosen before stays active.
    tabs.select("nonsense");
    EXPECT_EQ(s.workspaceTab(), WorkspaceTab::ask);
}

} // namespace
} // namespace vesko::test
