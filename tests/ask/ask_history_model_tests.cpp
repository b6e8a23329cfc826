#include "ask/ask_history_model.h"
#include "ask_fixture.h"

#include <QTimer>

using namespace vesko;
using namespace vesko::test;

namespace {

QJsonObject conversationJson(const QString &id, const QString &title, const QString &at,
                             const QString &preview = {})
{
    return { { "id", id },          { "title", title },  { "mode", "ask" },
             { "createdAt", at },   { "updatedAt", at }, { "lastMessageAt", at },
             { "preview", preview } };
}

class HistoryModelTest : public AskTest
{
protected:
    void SetUp() override
    {
        AskTest::SetUp();
        service.on(
            "GET", "/api/conversations",
            FakeReply::json(
                200,
                QJsonObject { { "conversations",
                                QJsonArray {
                                    conversationJson("c-1", "Weekly sync", "2026-03-04T12:00:00Z",
                                                     "Budget talk"),
                                    conversationJson("c-2", "Hiring", "2026-03-03T12:00:00Z"),
                                    conversationJson("c-3", "Roadmap", "2026-02-01T12:00:00Z"),
                                } } }));
        makeStore();
        history.load(store.get());
        ASSERT_TRUE(waitUntil([&] { return !history.isLoading(); }));
        ASSERT_EQ(ids(), (QStringList { "c-1", "c-2", "c-3" }));
    }

    QStringList ids() const
    {
        QStringList list;
        for (const ConversationSummary &item : history.items())
            list.append(item.id);
        return list;
    }

    QString titleOf(const QString &id) const
    {
        for (const ConversationSummary &item : history.items()) {
            if (item.id == id)
                return item.title;
        }
        return {};
    }

    // Holds the answer to requests of a method and path until release() is called.
    void hold(const QByteArray &method, const QByteArray &path, FakeReply reply)
    {
        service.on(method, path, [this, reply](const RecordedRequest &) {
            ++held;
            FakeReply delayed = reply;
            if (delayed.chunks.isEmpty())
                delayed.chunks.append({ {}, 300ms });
            else
                delayed.chunks.first().delay = 300ms;
            return delayed;
        });
    }

    AskHistoryModel history;
    int held = 0;
};

TEST_F(HistoryModelTest, LoadsReplaceTheListAndOnlyTheLastLoadCounts)
{
    EXPECT_EQ(service.last().target, "/api/conversations?limit=200");

    // Opening twice: two requests; the first is cancelled and writes nothing, even though its
    // answer comes last.
    int calls = 0;
    service.on("GET", "/api/conversations", [&](const RecordedRequest &) {
        const bool first = ++calls == 1;
        FakeReply reply = FakeReply::json(
            200,
            QJsonObject { { "conversations",
                            QJsonArray { conversationJson(first ? "c-old" : "c-9", "Only",
                                                          "2026-03-04T09:00:00Z") } } });
        reply.chunks.first().delay = first ? 300ms : 0ms;
        return reply;
    });
    history.open(store.get());
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    history.open(store.get());
    EXPECT_EQ(history.focusRequest(), 2);
    EXPECT_TRUE(history.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !history.isLoading(); }));
    waitUntil([] { return false; }, 400ms);
    EXPECT_EQ(ids(), QStringList { "c-9" });
    EXPECT_EQ(calls, 2);

    // A failed load keeps the list and says so.
    service.on("GET", "/api/conversations", FakeReply::json(500, QJsonObject()));
    history.load(store.get());
    ASSERT_TRUE(waitUntil([&] { return !history.isLoading(); }));
    EXPECT_EQ(ids(), QStringList { "c-9" });
    EXPECT_EQ(history.error(), AskHistoryModel::kLoadFailed);
}

TEST_F(HistoryModelTest, SectionsFollowTheSearch)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc());
    NoteContent::NoteCalendar utc;
    utc.timeZone = QTimeZone::utc();
    ASSERT_EQ(history.sections(now, utc).size(), 3);
    history.setQuery("  BUDGET ");
    const auto found = history.sections(now, utc);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().items.first().id, "c-1");
    history.setItems({});
    history.setQuery({});
    EXPECT_TRUE(history.sections(now, utc).isEmpty());
}

TEST_F(HistoryModelTest, ADeleteConfirmedCallsBackAndARefusedOneComesBackInItsPlace)
{
    service.on("DELETE", "/api/conversations/c-2",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    QStringList deleted;
    history.deleteConversation("c-2", store.get(), [&](const QString &id) { deleted.append(id); });
    EXPECT_EQ(ids(), (QStringList { "c-1", "c-3" }));
    ASSERT_TRUE(waitUntil([&] { return !deleted.isEmpty(); }));
    EXPECT_EQ(deleted, QStringList { "c-2" });

    service.on("DELETE", "/api/conversations/c-3", FakeReply::json(500, QJsonObject()));
    history.deleteConversation("c-3", store.get(), [&](const QString &id) { deleted.append(id); });
    ASSERT_TRUE(waitUntil([&] { return history.error().has_value(); }));
    EXPECT_EQ(history.error(), AskHistoryModel::kDeleteFailed);
    EXPECT_EQ(ids(), (QStringList { "c-1", "c-3" }));
    EXPECT_EQ(deleted, QStringList { "c-2" });
}

// A refused delete undoes only itself: a delete that the service confirmed meanwhile stays done,
// and the refused conversation returns after its nearest neighbour that is still there.
TEST_F(HistoryModelTest, ARefusedDeleteLeavesOtherChangesMadeMeanwhile)
{
    hold("DELETE", "/api/conversations/c-2", FakeReply::json(500, QJsonObject()));
    service.on("DELETE", "/api/conversations/c-1",
               FakeReply::json(200, QJsonObject { { "success", true } }));
    service.on("PATCH", "/api/conversations/c-3",
               FakeReply::json(
                   200, QJsonObject { { "conversation", QJsonObject { { "title", "Plan" } } } }));
    history.deleteConversation("c-2", store.get(), {});
    bool firstGone = false;
    history.deleteConversation("c-1", store.get(), [&](const QString &) { firstGone = true; });
    history.beginRename("c-3");
    history.setRenameText("Plan");
    history.commitRename(store.get());
    ASSERT_TRUE(waitUntil([&] { return firstGone && titleOf("c-3") == "Plan"; }));
    ASSERT_TRUE(waitUntil([&] { return history.error().has_value(); }));
    EXPECT_EQ(history.error(), AskHistoryModel::kDeleteFailed);
    EXPECT_EQ(ids(), (QStringList { "c-2", "c-3" }));
    EXPECT_EQ(titleOf("c-3"), "Plan");
}

TEST_F(HistoryModelTest, RenamesSendOnlyRealChanges)
{
    int patches = 0;
    service.on("PATCH", "/api/conversations/c-1", [&](const RecordedRequest &request) {
        ++patches;
        return FakeReply::json(
            200,
            QJsonObject { { "conversation",
                            QJsonObject { { "title",
                                            QString(request.json().value("title").toString()
                                                    + " (saved)") } } } });
    });
    const auto rename = [&](const QString &id, const QString &text) {
        history.beginRename(id);
        history.setRenameText(text);
        history.commitRename(store.get());
        EXPECT_FALSE(history.renamingId());
    };
    rename("c-1", "   ");
    rename("c-1", "  Weekly   sync ");
    EXPECT_EQ(titleOf("c-1"), "Weekly sync");
    history.beginRename("missing");
    EXPECT_FALSE(history.renamingId());

    rename("c-1", QString(100, u'a'));
    EXPECT_EQ(titleOf("c-1"), QString(80, u'a'));
    ASSERT_TRUE(waitUntil([&] { return patches == 1 && titleOf("c-1").endsWith("(saved)"); }));
    EXPECT_EQ(service.last().json().value("title").toString(), QString(80, u'a'));

    // A rename of a conversation a delete has just taken away sends nothing.
    service.on("DELETE", "/api/conversations/c-2", FakeReply::json(200, QJsonObject()));
    history.beginRename("c-2");
    history.deleteConversation("c-2", store.get(), {});
    history.setRenameText("Gone");
    history.commitRename(store.get());
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(patches, 1);
}

// A refused rename gives the old title back only while the row still shows the title it sent:
// a later rename that the service took stays.
TEST_F(HistoryModelTest, ARefusedRenameUndoesOnlyItself)
{
    service.on("PATCH", "/api/conversations/c-2", FakeReply::json(500, QJsonObject()));
    history.beginRename("c-2");
    history.setRenameText("Hiring plan");
    history.commitRename(store.get());
    EXPECT_EQ(titleOf("c-2"), "Hiring plan");
    ASSERT_TRUE(waitUntil([&] { return history.error().has_value(); }));
    EXPECT_EQ(history.error(), AskHistoryModel::kRenameFailed);
    EXPECT_EQ(titleOf("c-2"), "Hiring");

    int calls = 0;
    service.on("PATCH", "/api/conversations/c-2", [&](const RecordedRequest &request) {
        const bool first = ++calls == 1;
        FakeReply reply = first
            ? FakeReply::json(500, QJsonObject())
            : FakeReply::json(
                200,
                QJsonObject { { "conversation",
                                QJsonObject { { "title", request.json().value("title") } } } });
        reply.chunks.first().delay = first ? 300ms : 0ms;
        return reply;
    });
    history.beginRename("c-2");
    history.setRenameText("First try");
    history.commitRename(store.get());
    history.beginRename("c-2");
    history.setRenameText("Second try");
    history.commitRename(store.get());
    ASSERT_TRUE(waitUntil([&] { return calls == 2 && history.error().has_value(); }));
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(titleOf("c-2"), "Second try");
}

// The service handles the first rename late and answers it last; a rename that reaches it
// meanwhile is handled at once. The title the user gave last is the one the service keeps.
TEST_F(HistoryModelTest, TwoQuickRenamesEndWithTheLastOnTheService)
{
    QString stored = "Hiring";
    int patches = 0;
    service.on("PATCH", "/api/conversations/c-2", [&](const RecordedRequest &request) {
        const QString title = request.json().value("title").toString();
        FakeReply reply = FakeReply::json(
            200, QJsonObject { { "conversation", QJsonObject { { "title", title } } } });
        if (++patches > 1) {
            stored = title;
            return reply;
        }
        QTimer::singleShot(250ms, &service, [&stored, title] { stored = title; });
        reply.chunks.first().delay = 300ms;
        return reply;
    });
    const auto rename = [&](const QString &text) {
        history.beginRename("c-2");
        history.setRenameText(text);
        history.commitRename(store.get());
    };
    rename("First try");
    waitUntil([] { return false; }, 5ms);
    rename("Second try");
    ASSERT_TRUE(waitUntil([&] { return patches == 2; }));
    waitUntil([] { return false; }, 500ms);

    EXPECT_EQ(stored, "Second try") << "the service keeps the newer title";
    EXPECT_EQ(titleOf("c-2"), "Second try");
    EXPECT_FALSE(history.error().has_value());
}

// A reload sent before a rename or a delete answers with the list as it was then; it must not
// bring back the old title or the deleted conversation, whether the change is still on its way
// or was confirmed while the reload ran.
TEST_F(HistoryModelTest, AReloadUnderWayKeepsRenamesAndDeletesMadeMeanwhile)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds changeDelay;
    };
    for (const Case &c : { Case { "still in flight", 600ms }, Case { "confirmed", 0ms } }) {
        SCOPED_TRACE(c.name);
        hold("GET", "/api/conversations",
             FakeReply::json(
                 200,
                 QJsonObject { { "conversations",
                                 QJsonArray {
                                     conversationJson("c-1", "Weekly sync", "2026-03-04T12:00:00Z"),
                                     conversationJson("c-2", "Hiring", "2026-03-03T12:00:00Z"),
                                     conversationJson("c-3", "Roadmap", "2026-02-01T12:00:00Z"),
                                 } } }));
        FakeReply renamed = FakeReply::json(
            200, QJsonObject { { "conversation", QJsonObject { { "title", "Hiring plan" } } } });
        renamed.chunks.first().delay = c.changeDelay;
        service.on("PATCH", "/api/conversations/c-2", renamed);
        FakeReply deleted = FakeReply::json(200, QJsonObject { { "success", true } });
        deleted.chunks.first().delay = c.changeDelay;
        service.on("DELETE", "/api/conversations/c-3", deleted);
        bool gone = false;

        const int heldBefore = held;
        history.load(store.get());
        ASSERT_TRUE(waitUntil([&] { return held == heldBefore + 1; }));
        history.beginRename("c-2");
        history.setRenameText("Hiring plan");
        history.commitRename(store.get());
        history.deleteConversation("c-3", store.get(), [&](const QString &) { gone = true; });
        ASSERT_TRUE(waitUntil([&] { return !history.isLoading(); }));

        EXPECT_EQ(ids(), (QStringList { "c-1", "c-2" }));
        EXPECT_EQ(titleOf("c-2"), "Hiring plan");
        ASSERT_TRUE(waitUntil([&] { return gone; }));
        waitUntil([] { return false; }, 100ms);
        EXPECT_EQ(ids(), (QStringList { "c-1", "c-2" }));
        EXPECT_EQ(titleOf("c-2"), "Hiring plan");
        EXPECT_FALSE(history.error().has_value());

        // Once the changes have ended, a reload shows the list exactly as the service sends it.
        history.load(store.get());
        ASSERT_TRUE(waitUntil([&] { return !history.isLoading(); }));
        EXPECT_EQ(ids(), (QStringList { "c-1", "c-2", "c-3" }));
        EXPECT_EQ(titleOf("c-2"), "Hiring");
    }
}

} // namespace
