#include "app/account_presentation.h"
#include "app/delete_note_dialog_model.h"
#include "app/ready_alert_countdown.h"
#include "app/toast_look.h"
#include "app/workspace_commands.h"
#include "app/workspace_root.h"
#include "app/workspace_view_model.h"
#include "recording/recording_store.h"
#include "store/store_fixture.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>

namespace vesko::test {
namespace {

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

TEST(AvatarInitial, TakesTheUntrimmedNameElseTheEmail)
{
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(QStringLiteral("ada"), "x@y.z"))), "A");
    // A name of spaces shows a space; an empty name shows "U".
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(QStringLiteral("  "), "x@y.z"))), " ");
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(QStringLiteral(""), "x@y.z"))), "U");
    EXPECT_EQ(avatarInitial(avatarInitialSource(userWith(std::nullopt, "zoe@y.z"))), "Z");
    EXPECT_EQ(avatarInitial(QString::fromUtf8("\xF0\x9F\x98\x80 smile")),
              QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST(AvatarImageURL, LoadsOnlyOutsideHttpsPicturesOrTheServicesOwnThatHaveNotFailed)
{
    const QUrl localService(QStringLiteral("http://127.0.0.1:8787"));
    struct Case
    {
        std::optional<QString> url;
        bool failed;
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

class WorkspaceShellTest : public StoreTest
{
protected:
    QJsonArray twoNotes() const
    {
        return { noteJson("n-1", "2026-03-04T10:00:00Z", "Standup"),
                 noteJson("n-2", "2026-03-03T10:00:00Z", "Planning") };
    }
};

TEST_F(WorkspaceShellTest, EscapeClosesSearchThenDialogThenGallery)
{
    WorkspaceStore &s = makeStore();
    s.setSearchOpen(true);
    s.setDeleteConfirmOpen(true);
    s.setTemplateGalleryIntent(TemplateGalleryIntent::append());

    EXPECT_FALSE(handleWorkspaceEscape(s, Qt::Key_Return));
    EXPECT_TRUE(handleWorkspaceEscape(s, Qt::Key_Escape));
    EXPECT_FALSE(s.isSearchOpen());
    EXPECT_TRUE(s.isDeleteConfirmOpen());
    EXPECT_TRUE(handleWorkspaceEscape(s, Qt::Key_Escape));
    EXPECT_FALSE(s.isDeleteConfirmOpen());
    EXPECT_TRUE(s.templateGalleryIntent().has_value());
    EXPECT_TRUE(handleWorkspaceEscape(s, Qt::Key_Escape));
    EXPECT_FALSE(s.templateGalleryIntent().has_value());
    // Nothing left that Escape closes: the other modals are passed on.
    s.setSettingsOpen(true);
    s.setShareOpen(true);
    s.setCreateOpen(true);
    EXPECT_FALSE(handleWorkspaceEscape(s, Qt::Key_Escape));
    EXPECT_TRUE(s.isSettingsOpen() && s.isShareOpen() && s.isCreateOpen());
}

TEST_F(WorkspaceShellTest, EscapeDuringADeletionIsSwallowedAndKeepsTheDialog)
{
    // The service holds the deletion open, so the store stays in its deleting state.
    storeWithNotes(twoNotes());
    service.on("DELETE", "/api/notes/n-1", FakeReply::stall());
    store->setDeleteConfirmOpen(true);
    store->requestDeleteSelectedNote();
    ASSERT_TRUE(waitUntil([&] { return store->isDeletingNote(); }));

    EXPECT_TRUE(handleWorkspaceEscape(*store, Qt::Key_Escape));
    EXPECT_TRUE(store->isDeleteConfirmOpen());
}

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

    s.setSettingsOpen(true);
    commands.newNote();
    EXPECT_FALSE(s.isCreateOpen());
    s.setSettingsOpen(false);
    s.setSearchOpen(true); // the search palette does not block a new note
    commands.newNote();
    EXPECT_TRUE(s.isCreateOpen());

    commands.toggleSearch();
    EXPECT_FALSE(s.isSearchOpen());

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

TEST_F(WorkspaceShellTest, ReadyAlertEndsOnThe141stTickAndPausesWhileHovered)
{
    WorkspaceStore &s = makeStore();
    s.setReadyAlert(ReadyAlert { "n-1", "Standup" });
    ReadyAlertCountdown countdown;
    countdown.setStore(&s);
    countdown.setNoteId("n-1");
    ASSERT_TRUE(countdown.running());

    clock.advance(std::chrono::milliseconds(140 * 50));
    EXPECT_TRUE(s.readyAlert().has_value());
    EXPECT_GT(countdown.remaining(), 0.0);

    countdown.setHovered(true);
    clock.advance(10s);
    EXPECT_TRUE(s.readyAlert().has_value());
    countdown.setHovered(false);

    clock.advance(50ms);
    EXPECT_FALSE(s.readyAlert().has_value());
    EXPECT_EQ(countdown.fraction(), 0.0);
    // Nothing keeps ticking once the alert has run out.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(WorkspaceShellTest, AnExpiredAlertLeavesAnotherNotesAlertAlone)
{
    WorkspaceStore &s = makeStore();
    ReadyAlertCountdown countdown;
    countdown.setStore(&s);
    countdown.setNoteId("n-1");
    s.setReadyAlert(ReadyAlert { "n-2", "Planning" });

    clock.advance(8s);
    ASSERT_TRUE(s.readyAlert().has_value());
    EXPECT_EQ(s.readyAlert()->noteId, "n-2");

    // The buttons clear the alert whichever note it names.
    countdown.dismiss();
    EXPECT_FALSE(s.readyAlert().has_value());
}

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
    EXPECT_EQ(store->selectedNoteId(), std::optional<QString>("n-2"));
}

TEST_F(WorkspaceShellTest, DeleteDialogDeletesTheNoteItWasOpenedFor)
{
    storeWithNotes(twoNotes());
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

TEST_F(WorkspaceShellTest, DeleteDialogForANoteThatWentAwayDeletesNothing)
{
    storeWithNotes(twoNotes());
    run(store->selectNote("n-1"));
    store->setDeleteConfirmOpen(true);
    DeleteNoteDialogModel dialog;
    dialog.setStore(store.get());
    store->merge({}, { "n-1" }, false);

    dialog.confirm();
    EXPECT_FALSE(store->isDeleteConfirmOpen());
    for (const RecordedRequest &request : service.requests())
        EXPECT_NE(request.method, "DELETE");
}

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
    ASSERT_TRUE(waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_TRUE(store->isDeleteConfirmOpen());
    EXPECT_FALSE(dialog.isBusy());
    EXPECT_EQ(dialog.confirmTitle(), "Delete note");
    dialog.dismiss();
    EXPECT_FALSE(store->isDeleteConfirmOpen());
}

TEST_F(WorkspaceShellTest, AccountDeletionRemovesTheUsersRecordingsEvenWithoutItsWorkspace)
{
    auto recordings = std::make_shared<RecordingStore>(path("Recordings"));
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

    const QStringList left = QDir(path("Recordings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList { "rec-theirs" });
}

TEST_F(WorkspaceShellTest, ViewModelFollowsTheAlertTheToastAndTheOverlays)
{
    storeWithNotes(twoNotes());
    WorkspaceViewModel viewModel;
    viewModel.setStore(store.get());
    EXPECT_FALSE(viewModel.hasReadyAlert());
    store->setReadyAlert(ReadyAlert { "n-1", "Standup" });
    EXPECT_EQ(viewModel.readyAlertTitle(), "Standup");

    store->showToast("Saved");
    const QString first = viewModel.toastId();
    store->showToast("Saved");
    EXPECT_NE(viewModel.toastId(), first); // a new toast is a new card
    viewModel.dismissToast();
    EXPECT_TRUE(viewModel.toastId().isEmpty());

    store->setShareOpen(true);
    EXPECT_TRUE(viewModel.showsShareModal());
    store->merge({}, { "n-1", "n-2" }, false);
    EXPECT_FALSE(viewModel.showsShareModal()); // no note, no share modal
    EXPECT_EQ(viewModel.webAppURL().scheme(), "https");
}

} // namespace
} // namespace vesko::test
