/*
 * Tests the share modal's model against a real store and a scripted service. A test opens a note
 * through openOn(), acts on the model, then waits for the answer to pass through the store and
 * back into the model. Checks made before the wait cover what the user sees at once, and those
 * after it cover the settled state. Time comes from two sources: delays in the service's answers
 * are real, while the "link copied" period follows the manual clock.
 */
#include "../store/store_fixture.h"

#include "sharing/share_modal_model.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>

namespace vesko::test {
namespace {

// An answer that the service writes `delay` after the head: the request stays under way that
// long.
FakeReply late(FakeReply reply, std::chrono::milliseconds delay)
{
    // Delaying the first chunk is enough, as later ones follow it. A reply without chunks has
    // nothing to delay and is returned unchanged.
    if (!reply.chunks.isEmpty())
        reply.chunks.first().delay = delay;
    return reply;
}

QJsonObject shareState(bool shared, const QStringList &invited = {})
{
    return { { "success", true },
             { "isShared", shared },
             { "shareToken", "tok" },
             { "invitedEmails", QJsonArray::fromStringList(invited) } };
}

class ShareModalTest : public StoreTest
{
protected:
    // A store holding note "a" of the signed-in user, selected, and a modal opened on it.
    ShareModalModel &openOn(const QJsonObject &more = {})
    {
        // The second note makes the selection matter: a modal that simply took some note could
        // show "Other". Fields in `more` shape note "a" for a single test.
        storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z", "Quarterly plan", more),
                         noteJson("b", "2026-02-01T10:00:00Z", "Other") });
        run(store->selectNote("a"));
        // Calling openOn() again destroys the previous modal, so a reference from an earlier call
        // must not be used afterwards.
        modal = std::make_unique<ShareModalModel>();
        modal->setStore(store.get());
        return *modal;
    }

    void TearDown() override
    {
        // The modal holds a plain pointer to the store, so it has to go before the base class
        // takes the store down.
        modal.reset();
        StoreTest::TearDown();
    }

    std::unique_ptr<ShareModalModel> modal;
};

TEST_F(ShareModalTest, InvitesTheTrimmedAddressOnceAndClearsTheFieldWhenSent)
{
    ShareModalModel &share = openOn();
    service.on("POST", "/api/share/email",
               late(FakeReply::json(200, shareState(false, { "bob@example.com" })), 150ms));
    EXPECT_FALSE(share.canInvite());
    share.setEmailInput("   ");
    EXPECT_FALSE(share.canInvite());
    const qsizetype before = service.requests().size();
    // Called although canInvite() is false: the method must check for itself, since a view could
    // call it through the Return key.
    share.sendInvite();
    EXPECT_FALSE(share.isSendingInvite());
    EXPECT_EQ(service.requests().size(), before);

    share.setEmailInput("  Bob@Example.COM \n");
    EXPECT_TRUE(share.canInvite());
    share.sendInvite();
    // The 150 ms delay keeps the first invitation under way, so this second call must be ignored.
    // The count of one request below proves it.
    share.sendInvite();
    EXPECT_TRUE(share.isSendingInvite());
    EXPECT_FALSE(share.canInvite());
    // Typed while the invitation is on its way: cleared with it.
    share.setEmailInput("carol@");
    ASSERT_TRUE(waitUntil([&] { return !share.isSendingInvite(); }));
    const auto sent = requestsTo(service, "POST", "/api/share/email");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).json().value("email").toString(), "bob@example.com");
    EXPECT_EQ(sent.at(0).json().value("noteId").toString(), "a");
    EXPECT_EQ(share.emailInput(), "");
    EXPECT_EQ(share.people()->emails(), QStringList({ "bob@example.com" }));
    EXPECT_EQ(store->toast()->text, "Invite sent to bob@example.com");

    // A refused invitation keeps what was typed and tells the service's reason.
    service.on("POST", "/api/share/email",
               FakeReply::json(422, QJsonObject { { "error", "We couldn’t deliver an invite." } }));
    share.setEmailInput("x@bounce.example");
    share.sendInvite();
    ASSERT_TRUE(waitUntil([&] { return !share.isSendingInvite(); }));
    EXPECT_EQ(share.emailInput(), "x@bounce.example");
    EXPECT_EQ(store->toast()->text, "We couldn’t deliver an invite.");
}

TEST_F(ShareModalTest, GeneralAccessShowsTheChoiceAtOnceAndFallsBackWhenRefused)
{
    ShareModalModel &share = openOn();
    const qsizetype before = service.requests().size();
    // The note is not shared yet, so choosing the same access again must send nothing.
    share.changeGeneralAccess(false);
    EXPECT_EQ(service.requests().size(), before);

    // The service's text "x" must not reach the user: a refused access change shows a fixed
    // message, unlike a refused invitation.
    service.on("POST", "/api/notes/a/share",
               FakeReply::json(500, QJsonObject { { "error", "x" } }));
    share.changeGeneralAccess(true);
    // Checked before the event loop runs, so this is the user's choice shown ahead of the answer.
    EXPECT_TRUE(share.isAnyoneWithLink());
    ASSERT_TRUE(waitUntil([&] { return store->toast().has_value(); }));
    EXPECT_FALSE(share.isAnyoneWithLink());
    EXPECT_EQ(store->toast()->text, "Failed to update share access");

    // The note's access changing elsewhere (a sync) moves the card.
    service.on("GET", "/api/notes/changes",
               changesPage({ noteJson("a", "2026-03-01T10:00:00Z", "Quarterly plan",
                                      { { "isShared", true }, { "version", 2 } }) },
                           {}, "c-2", false));
    run(store->sync());
    EXPECT_TRUE(share.isAnyoneWithLink());
}

// Two quick changes reach the service one after another, in the order they were made: the note
// ends as the user left it, whatever order the answers would have come back in.
TEST_F(ShareModalTest, QuickAccessChangesGoOutInTheOrderTheyWereMade)
{
    ShareModalModel &share = openOn();
    // If both requests went out together, the quick "false" would be answered 300 ms before the
    // slow "true", and the older choice would arrive last.
    service.on("POST", "/api/notes/a/share", [](const RecordedRequest &request) {
        const bool shared = request.json().value("isShared").toBool();
        // The first change is the slow one.
        return late(FakeReply::json(200, shareState(shared)), shared ? 300ms : 0ms);
    });
    share.changeGeneralAccess(true);
    share.changeGeneralAccess(false);
    EXPECT_FALSE(share.isAnyoneWithLink());
    ASSERT_TRUE(
        waitUntil([&] { return !requestsTo(service, "POST", "/api/notes/a/share").isEmpty(); }));
    // The condition never holds, so this just runs the event loop for 100 ms. That is well within
    // the 300 ms of the first answer, so a second request seen now would have been sent too early.
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(requestsTo(service, "POST", "/api/notes/a/share").size(), 1);

    ASSERT_TRUE(
        waitUntil([&] { return requestsTo(service, "POST", "/api/notes/a/share").size() == 2; }));
    // Waits for the message of the second change, as two received requests do not yet mean that
    // the second answer has been applied.
    ASSERT_TRUE(
        waitUntil([&] { return store->toast()->text == "Access set to Only with people shared"; }));
    const auto sent = requestsTo(service, "POST", "/api/notes/a/share");
    EXPECT_TRUE(sent.at(0).json().value("isShared").toBool());
    EXPECT_FALSE(sent.at(1).json().value("isShared").toBool());
    EXPECT_FALSE(store->noteById("a")->isShared);
    EXPECT_FALSE(share.isAnyoneWithLink());
}

TEST_F(ShareModalTest, LinksUseTheTokenAsOneEncodedSegmentAndNeverEndEmpty)
{
    struct Case
    {
        QJsonObject fields;
        QString ending;
    };
    // A missing or empty token falls back to the note's id. In the last case the slash, space,
    // question mark and hash become %2F, %20, %3F and %23, so the token cannot start a new path
    // segment, a query or a fragment.
    const Case cases[] = {
        { {}, "/shared/notes/a" },
        { { { "shareToken", "" } }, "/shared/notes/a" },
        { { { "shareToken", "tok" } }, "/shared/notes/tok" },
        { { { "shareToken", "a/b c?d#e" } }, "/shared/notes/a%2Fb%20c%3Fd%23e" },
    };
    for (const Case &c : cases) {
        ShareModalModel &share = openOn(c.fields);
        EXPECT_TRUE(share.shareUrl().endsWith(c.ending)) << share.shareUrl().toStdString();
        EXPECT_TRUE(share.shareUrl().startsWith(WorkspaceStore::webHost()));
    }
    // A link the service gave for the note wins.
    ShareModalModel &share = openOn();
    // This answer has a full link, which must be used as it stands instead of being built from web
    // host and token.
    service.on(
        "POST", "/api/notes/a/share",
        FakeReply::json(
            200, QJsonObject { { "isShared", true }, { "shareUrl", "https://x.example/s/1" } }));
    share.changeGeneralAccess(true);
    ASSERT_TRUE(waitUntil([&] { return share.shareUrl() == "https://x.example/s/1"; }));
}

TEST_F(ShareModalTest, RevokingAsksFirstAndTheRowGoesWithTheStoresUpdate)
{
    ShareModalModel &share
        = openOn({ { "invitedEmails", QJsonArray { "bob@example.com", "eve@x.io" } } });
    QAbstractItemModelTester tester(share.people());
    service.on("POST", "/api/notes/a/share",
               FakeReply::json(200, shareState(false, { "eve@x.io" })));

    // At most one role menu is open: opening the second replaces the first. A late "closed" from
    // bob's row must then leave eve's menu alone, which is why closing names its address.
    share.setRoleMenuOpen("bob@example.com", true);
    share.setRoleMenuOpen("eve@x.io", true);
    EXPECT_EQ(share.openRoleMenuEmail(), "eve@x.io");
    share.setRoleMenuOpen("bob@example.com", false);
    EXPECT_EQ(share.openRoleMenuEmail(), "eve@x.io");
    share.requestRevoke("Bob@Example.com");
    EXPECT_EQ(share.openRoleMenuEmail(), "");
    EXPECT_EQ(share.emailToRevoke(), "Bob@Example.com");
    // The message is rich text, and the caller's colour is written into it as hex: black becomes
    // #000000.
    EXPECT_TRUE(share.revokeMessage(Qt::black).contains(
        "<b><font color=\"#000000\">Bob@Example.com</font></b>"));

    // The question closes at once, but the row stays until the service's new list has come through
    // the store. The request carries the address in lower case, while the message keeps the
    // spelling given to requestRevoke().
    share.confirmRevoke();
    EXPECT_EQ(share.emailToRevoke(), "");
    ASSERT_TRUE(waitUntil([&] { return share.people()->emails() == QStringList({ "eve@x.io" }); }));
    EXPECT_EQ(service.last().json().value("removeEmail").toString(), "bob@example.com");
    EXPECT_EQ(store->toast()->text, "Removed access for Bob@Example.com");
}

TEST_F(ShareModalTest, CopyingPutsTheLinkOnTheClipboardAndShowsItForTwoSeconds)
{
    ShareModalModel &share = openOn({ { "shareToken", "tok" } });
    share.copyShareLink();
    ASSERT_TRUE(waitUntil([&] { return share.isLinkCopied(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), share.shareUrl());
    EXPECT_EQ(store->toast()->text, "Link copied to clipboard");

    // The second copy at 1 s moves the end from 2 s to 3 s. At 2.5 s the first period is over and
    // the mark must still show; it goes at 3 s.
    clock.advance(1s);
    share.copyShareLink();
    waitUntil([] { return false; }, 50ms);
    clock.advance(1500ms);
    waitUntil([] { return false; }, 50ms);
    EXPECT_TRUE(share.isLinkCopied());
    clock.advance(500ms);
    ASSERT_TRUE(waitUntil([&] { return !share.isLinkCopied(); }));

    // A modal closed within the two seconds leaves nothing waiting.
    share.copyShareLink();
    ASSERT_TRUE(waitUntil([&] { return share.isLinkCopied(); }));
    modal.reset();
    // Passes the end of the period that was running when the modal was destroyed; a wait still
    // tied to it would now resume on a deleted object.
    clock.advance(3s);
    waitUntil([] { return false; }, 50ms);
}

TEST_F(ShareModalTest, EscapeClosesOneLayerAtATimeAndLeavesTheKeyToWhatLiesAbove)
{
    ShareModalModel &share = openOn({ { "invitedEmails", QJsonArray { "bob@example.com" } } });
    store->setShareOpen(true);
    EXPECT_FALSE(share.handleKey(Qt::Key_Return));

    // While the search or the delete question lies above, Escape is not consumed and the open role
    // menu stays as it is.
    store->setSearchOpen(true);
    share.setRoleMenuOpen("bob@example.com", true);
    EXPECT_FALSE(share.handleKey(Qt::Key_Escape));
    EXPECT_EQ(share.openRoleMenuEmail(), "bob@example.com");
    store->setSearchOpen(false);
    store->setDeleteConfirmOpen(true);
    EXPECT_FALSE(share.handleKey(Qt::Key_Escape));
    store->setDeleteConfirmOpen(false);

    // From here each Escape takes away one layer: first the role menu, then the question about
    // revoking, and last the modal itself.
    EXPECT_TRUE(share.handleKey(Qt::Key_Escape));
    EXPECT_EQ(share.openRoleMenuEmail(), "");
    share.requestRevoke("bob@example.com");
    EXPECT_TRUE(share.handleKey(Qt::Key_Escape));
    EXPECT_EQ(share.emailToRevoke(), "");
    EXPECT_TRUE(store->isShareOpen());
    EXPECT_TRUE(share.handleKey(Qt::Key_Escape));
    EXPECT_FALSE(store->isShareOpen());
}

TEST_F(ShareModalTest, FollowsTheStoresNoteAndKeepsItsOwnCopyWhenTheNoteGoes)
{
    // Another user owns this note and has no name, so the part of the address before "@" is shown,
    // with its first letter in upper case as the initial.
    ShareModalModel &share
        = openOn({ { "userId", "u-2" }, { "userEmail", "sam@vesko.local" }, { "ownerName", "" } });
    EXPECT_EQ(share.title(), "Share “Quarterly plan”");
    EXPECT_EQ(share.ownerName(), "sam");
    EXPECT_EQ(share.ownerInitial(), "S");
    EXPECT_FALSE(share.ownerIsCurrentUser());

    service.on("GET", "/api/notes/changes",
               changesPage({ noteJson("a", "2026-03-01T10:00:00Z", "",
                                      { { "userId", "u-2" },
                                        { "userEmail", "sam@vesko.local" },
                                        { "ownerName", "Sam Rivera" },
                                        { "version", 2 } }) },
                           {}, "c-2", false));
    run(store->sync());
    // An empty title is shown as "Note".
    EXPECT_EQ(share.title(), "Share “Note”");
    EXPECT_EQ(share.ownerName(), "Sam Rivera");

    service.on("GET", "/api/notes/changes", changesPage({}, { "a" }, "c-3", false));
    run(store->sync());
    ASSERT_EQ(store->noteById("a"), nullptr);
    EXPECT_EQ(share.noteId(), "a");
    // The title is the one from when the modal was opened, not the empty one from the last sync:
    // once the note is gone, the model returns to that first copy.
    EXPECT_EQ(share.title(), "Share “Quarterly plan”");

    // The signed-in user's own note: their display name, and "(you)".
    ShareModalModel &own = openOn();
    EXPECT_EQ(own.ownerName(), "Ada");
    EXPECT_TRUE(own.ownerIsCurrentUser());
    EXPECT_EQ(own.ownerEmail(), "ada@example.com");
}

} // namespace
} // namespace vesko::test
