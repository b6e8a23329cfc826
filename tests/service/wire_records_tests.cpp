#include "model/agent_records.h"
#include "model/conversation_records.h"
#include "model/integration_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vesko;

TEST(ConversationSummaryRecord, FillsItsDefaultsInOrder)
{
    const auto summary = ConversationSummary::fromJson(
        QJsonObject { { "id", "c1" }, { "createdAt", "2026-01-01" } });
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->mode, "ask");
    EXPECT_EQ(summary->updatedAt, "2026-01-01");
    EXPECT_EQ(summary->lastMessageAt, "2026-01-01");
    EXPECT_FALSE(ConversationSummary::fromJson(QJsonObject { { "title", "no id" } }));
    EXPECT_FALSE(ConversationSummary::fromJson(QJsonObject { { "id", "c" }, { "title", 3 } }));
    // A scope that cannot be read leaves the summary with an empty scope.
    EXPECT_EQ(
        ConversationSummary::fromJson(QJsonObject { { "id", "c" }, { "scope", "week" } })->scope,
        ConversationScope {});
}

TEST(ConversationScopeRecord, WritesOnlyWhatIsPresent)
{
    ConversationScope scope;
    EXPECT_EQ(scope.toJson(), QJsonObject());
    scope.participants = QStringList { "Ada" };
    EXPECT_EQ(scope.toJson(), (QJsonObject { { "participants", QJsonArray { "Ada" } } }));
    EXPECT_EQ(ConversationScope::fromJson(scope.toJson()), scope);
}

TEST(ConversationScopeRecord, ReadsNullAsAbsentAndRefusesOtherTypes)
{
    const auto read = ConversationScope::fromJson(
        QJsonObject { { "dateRange", "week" },
                      { "meetingIds", QJsonValue::Null },
                      { "participants", QJsonArray { "Ada", "Lin" } } });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dateRange, "week");
    EXPECT_FALSE(read->meetingIds);
    EXPECT_EQ(read->participants, (QStringList { "Ada", "Lin" }));

    for (const QJsonObject &bad :
         { QJsonObject { { "dateRange", 7 } }, QJsonObject { { "meetingIds", "m1" } },
           QJsonObject { { "participants", QJsonArray { "Ada", 2 } } } })
        EXPECT_FALSE(ConversationScope::fromJson(bad)) << QJsonDocument(bad).toJson().constData();
}

TEST(ConversationPageRecord, DropsDividersAndUnreadableRows)
{
    const auto page = ConversationPage::fromJson(QJsonObject {
        { "messages",
          QJsonArray { QJsonObject { { "id", "m1" }, { "role", "user" } },
                       QJsonObject { { "role", "divider" } }, QJsonObject { { "id", 4 } },
                       QJsonObject { { "id", "m2" }, { "text", 5 } },
                       QJsonObject { { "id", "m3" } } } } });
    ASSERT_TRUE(page);
    ASSERT_EQ(page->messages.size(), 2);
    EXPECT_EQ(page->messages[0].role, ConversationRole::user);
    EXPECT_EQ(page->messages[1].role, ConversationRole::assistant);
    EXPECT_FALSE(page->hasMore);
    EXPECT_TRUE(ConversationPage::fromJson(QJsonObject())->messages.isEmpty());
    EXPECT_FALSE(ConversationPage::fromJson(QJsonObject { { "hasMore", "yes" } }));
}

TEST(ConversationAttachmentRecord, ReadsWholeNumbers)
{
    const auto attachment = ConversationAttachment::fromJson(QJsonObject {
        { "id", "a" }, { "kind", "video" }, { "size", 12.9 }, { "width", 0 }, { "height", 480 } });
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->kind, ConversationAttachment::Kind::file);
    EXPECT_EQ(attachment->size, 12);
    EXPECT_FALSE(attachment->width);
    EXPECT_EQ(attachment->height, 480);
    EXPECT_EQ(
        ConversationAttachment::fromJson(QJsonObject { { "id", "a" }, { "size", "big" } })->size,
        0);
}

TEST(ConversationAttachmentRecord, NumbersBeyondAnIntegerReadAsAbsent)
{
    const auto attachment = ConversationAttachment::fromJson(QJsonObject {
        { "id", "a" }, { "size", 1e300 }, { "width", -1e300 }, { "height", 9.3e18 } });
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->size, 0);
    EXPECT_FALSE(attachment->width);
    EXPECT_FALSE(attachment->height);
}

TEST(AgentTurnRecord, KeepsTheReplyWhenThePlanCannotBeRead)
{
    const auto turn = AgentTurn::fromJson(
        QJsonObject { { "reply", "Sure" }, { "plan", QJsonObject { { "title", "x" } } } });
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->reply, "Sure");
    EXPECT_FALSE(turn->plan);
    EXPECT_TRUE(
        AgentTurn::fromJson(
            QJsonObject {
                { "plan", QJsonObject { { "output", QJsonObject { { "kind", "email" } } } } } })
            ->plan);
    EXPECT_FALSE(AgentTurn::fromJson(QJsonObject { { "reply", 1 } }));
    EXPECT_EQ(rawValue(PlanState::cancelled), "cancelled");
}

TEST(IntegrationRecords, ReadListsElementByElement)
{
    EXPECT_FALSE(ToolConnection::fromJson(QJsonObject { { "id", "t" }, { "provider", "  \n" } }));
    EXPECT_EQ(ToolConnection::fromJson(QJsonObject { { "id", "t" }, { "provider", " linear " } })
                  ->providerId,
              "linear");
    const auto list = IntegrationsList::fromJson(QJsonObject {
        { "accounts", QJsonArray { QJsonObject { { "id", "a" }, { "provider", "google" } }, "x" } },
        { "tools", "not a list" } });
    ASSERT_TRUE(list);
    EXPECT_EQ(list->accounts.size(), 1);
    EXPECT_TRUE(list->tools.isEmpty());
    EXPECT_FALSE(ToolConnectionsResponse::fromJson(QJsonObject()));
    EXPECT_EQ(toolAccessRawValue(ToolAccess::readOnly), "read_only");
}
