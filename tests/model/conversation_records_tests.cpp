/*
 * Parses conversation records from JSON literals and pins down how far each kind of damage
 * spreads. Three outcomes recur: a bad required value fails the whole record, a tolerated one is
 * replaced by a default or left empty, and a bad list element is dropped while its neighbours
 * stay. The cases build up from summary, scope and attachment through the message to the page,
 * which applies the message rules row by row.
 */
#include "model/conversation_records.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vesko;
using namespace Qt::StringLiterals;

TEST(ConversationSummaryTest, FillsDefaultsFromTheTimestampsBefore)
{
    const auto bare = readText<ConversationSummary>(R"({"id":"c1"})");
    ASSERT_TRUE(bare);
    // An id is enough: mode becomes ask and the remaining fields stay empty.
    EXPECT_EQ(*bare, (ConversationSummary { u"c1"_s, u"ask"_s, {}, {}, {}, {}, {}, {} }));

    // Missing times cascade: updatedAt takes createdAt, then lastMessageAt takes updatedAt. With A
    // and B both given, lastMessageAt is therefore B, not A.
    const auto created = readText<ConversationSummary>(R"({"id":"c","createdAt":"A"})");
    EXPECT_EQ(created->updatedAt, u"A"_s);
    EXPECT_EQ(created->lastMessageAt, u"A"_s);
    const auto updated
        = readText<ConversationSummary>(R"({"id":"c","createdAt":"A","updatedAt":"B"})");
    EXPECT_EQ(updated->lastMessageAt, u"B"_s);
    // An explicit null counts as missing, so the chain still ends at A.
    const auto nulls = readText<ConversationSummary>(
        R"({"id":"c","mode":null,"createdAt":"A","updatedAt":null,"lastMessageAt":null})");
    EXPECT_EQ(nulls->mode, u"ask"_s);
    EXPECT_EQ(nulls->lastMessageAt, u"A"_s);
}

TEST(ConversationSummaryTest, TolerantScopeDefaultedTexts)
{
    const auto stringScope = readText<ConversationSummary>(R"({"id":"c","scope":"week"})");
    ASSERT_TRUE(stringScope);
    EXPECT_EQ(stringScope->scope, ConversationScope {});
    // A scope member of the wrong type fails the scope, not the summary.
    EXPECT_EQ(readText<ConversationSummary>(R"({"id":"c","scope":{"dateRange":3}})")->scope,
              ConversationScope {});
    EXPECT_EQ(readText<ConversationSummary>(R"({"id":"c","scope":{"meetingIds":["m"]}})")
                  ->scope.meetingIds,
              QStringList { u"m"_s });

    // In contrast to the scope, these plain texts may be absent, but a value of another type fails
    // the summary. The id must be there and must be a string.
    for (const char *bad :
         { R"({"title":"no id"})", R"({"id":7})", R"({"id":null})", R"({"id":"c","title":3})",
           R"({"id":"c","preview":[]})", R"({"id":"c","updatedAt":false})" })
        EXPECT_FALSE(readText<ConversationSummary>(bad)) << bad;
}

TEST(ConversationScopeTest, WritesOnlyPresentMembersInOrder)
{
    ConversationScope scope;
    EXPECT_EQ(writtenText(scope), "{}");
    scope.meetingIds = QStringList { u"m1"_s };
    EXPECT_EQ(writtenText(scope), compact(R"({"meetingIds":["m1"]})"));
    // Members are set here in a different order from the one expected in the output, which is
    // alphabetical. Absent ones are left out, not written as null.
    scope.participants = QStringList { u"Ann"_s, u"Bo"_s };
    scope.dateRange = u"last7"_s;
    const QByteArray text = writtenText(scope);
    EXPECT_EQ(text, compact(R"({"dateRange":"last7","meetingIds":["m1"],
                                "participants":["Ann","Bo"]})"));
    EXPECT_EQ(readText<ConversationScope>(text.constData()), scope);
    EXPECT_EQ(scope.toJson().keys(),
              (QStringList { u"dateRange"_s, u"meetingIds"_s, u"participants"_s }));
}

TEST(ConversationAttachmentTest, WholeNumbersAndKinds)
{
    struct Case
    {
        const char *text;
        qint64 size;
        std::optional<qint64> width;
        ConversationAttachment::Kind kind;
    };
    using Kind = ConversationAttachment::Kind;
    // Fractions are cut toward zero: 1234.9 gives 1234 and -3.7 gives -3. An unreadable size
    // becomes 0 and an unreadable width stays empty, as does a width of 0 or less, while a
    // negative size is kept. Kinds match exactly, so IMAGE is a plain file. The largest 64-bit
    // value must not pass through a double, which would round it up to 2^63 and out of range.
    const Case cases[] = {
        { R"({"id":"a","size":1234.9,"kind":"image","width":640})", 1234, 640, Kind::image },
        { R"({"id":"a","size":"1234","kind":"video"})", 0, std::nullopt, Kind::file },
        { R"({"id":"a","size":-3.7,"width":0})", -3, std::nullopt, Kind::file },
        { R"({"id":"a","size":true,"width":-5,"kind":"IMAGE"})", 0, std::nullopt, Kind::file },
        // Beyond 64 bits: no value rather than a wrapped one.
        { R"({"id":"a","size":1e300,"width":9.3e18})", 0, std::nullopt, Kind::file },
        { R"({"id":"a","size":9223372036854775807,"width":2.5})", 9223372036854775807, 2,
          Kind::file },
    };
    for (const Case &c : cases) {
        const auto attachment = readText<ConversationAttachment>(c.text);
        ASSERT_TRUE(attachment) << c.text;
        EXPECT_EQ(attachment->size, c.size) << c.text;
        EXPECT_EQ(attachment->width, c.width) << c.text;
        EXPECT_EQ(attachment->kind, c.kind) << c.text;
    }
    // A name of the wrong type turns empty here, whereas the same mistake in a summary title fails
    // the record.
    const auto named
        = readText<ConversationAttachment>(R"({"id":"a","name":5,"mime":"image/png","height":3})");
    EXPECT_EQ(named->name, QString());
    EXPECT_EQ(named->mime, u"image/png"_s);
    EXPECT_EQ(named->height, 3);
    EXPECT_FALSE(readText<ConversationAttachment>(R"({"name":"x"})"));
}

TEST(ConversationMessageTest, SeqReadsFlexibly)
{
    // Text is accepted when it is digits with at most one sign in front; surrounding spaces, a
    // lone sign or trailing letters give 0. Both 64-bit limits read exactly, and one past the
    // maximum gives 0 instead of wrapping to a negative number.
    const std::pair<const char *, qint64> cases[] = {
        { R"({"id":"m","seq":42})", 42 },
        { R"({"id":"m","seq":"42"})", 42 },
        { R"({"id":"m","seq":"+7"})", 7 },
        { R"({"id":"m","seq":"-7"})", -7 },
        { R"({"id":"m","seq":" 42"})", 0 },
        { R"({"id":"m","seq":"42 "})", 0 },
        { R"({"id":"m","seq":"4x"})", 0 },
        { R"({"id":"m","seq":"+"})", 0 },
        { R"({"id":"m","seq":"+-1"})", 0 },
        { R"({"id":"m","seq":""})", 0 },
        { R"({"id":"m","seq":3.9})", 3 },
        { R"({"id":"m","seq":-3.9})", -3 },
        { R"({"id":"m","seq":true})", 0 },
        { R"({"id":"m","seq":null})", 0 },
        { R"({"id":"m"})", 0 },
        { R"({"id":"m","seq":"9223372036854775807"})", std::numeric_limits<qint64>::max() },
        { R"({"id":"m","seq":"-9223372036854775808"})", std::numeric_limits<qint64>::min() },
        { R"({"id":"m","seq":"9223372036854775808"})", 0 },
        { R"({"id":"m","seq":"99999999999999999999999"})", 0 },
        { R"({"id":"m","seq":1e300})", 0 },
    };
    for (const auto &[text, seq] : cases) {
        const auto message = readText<ConversationMessage>(text);
        // None of these values fails the message, so a seq of 0 may mean absent, unreadable or
        // really zero.
        ASSERT_TRUE(message) << text;
        EXPECT_EQ(message->seq, seq) << text;
    }
}

TEST(ConversationMessageTest, RolePlanStateAndReplies)
{
    const std::pair<const char *, ConversationRole> roles[] = {
        { R"({"id":"m","role":"user"})", ConversationRole::user },
        { R"({"id":"m","role":"system"})", ConversationRole::assistant },
        { R"({"id":"m","role":"User"})", ConversationRole::assistant },
        { R"({"id":"m","role":null})", ConversationRole::assistant },
        { R"({"id":"m"})", ConversationRole::assistant },
    };
    for (const auto &[text, role] : roles)
        EXPECT_EQ(readText<ConversationMessage>(text)->role, role) << text;
    // An unknown role name becomes assistant, but a role that is not a string fails the message,
    // as does a wrong type in the other plain fields.
    EXPECT_FALSE(readText<ConversationMessage>(R"({"id":"m","role":5})"));
    EXPECT_FALSE(readText<ConversationMessage>(R"({"id":"m","text":5})"));
    EXPECT_FALSE(readText<ConversationMessage>(R"({"id":"m","createdAt":{}})"));
    EXPECT_FALSE(readText<ConversationMessage>(R"({"id":"m","conversationId":1})"));

    EXPECT_EQ(readText<ConversationMessage>(R"({"id":"m","planState":"done"})")->planState,
              PlanState::done);
    for (const char *text :
         { R"({"id":"m","planState":"Done"})", R"({"id":"m","planState":"archived"})",
           R"({"id":"m","planState":1})" })
        EXPECT_FALSE(readText<ConversationMessage>(text)->planState) << text;

    const auto reply = readText<ConversationMessage>(
        R"({"id":"m","replyTo":{"id":"r","role":"user","text":"Hi"}})");
    EXPECT_EQ(reply->replyTo, (ConversationReplyRef { u"r"_s, ConversationRole::user, u"Hi"_s }));
    // Inside a reply reference, role and text are tolerant: 3 becomes assistant and 4 an empty
    // text, though the same values would fail a message. A missing id or a non-object loses the
    // reference but keeps the message.
    const auto loose
        = readText<ConversationMessage>(R"({"id":"m","replyTo":{"id":"r","role":3,"text":4}})");
    EXPECT_EQ(loose->replyTo,
              (ConversationReplyRef { u"r"_s, ConversationRole::assistant, QString() }));
    EXPECT_FALSE(readText<ConversationMessage>(R"({"id":"m","replyTo":{"text":"x"}})")->replyTo);
    EXPECT_FALSE(readText<ConversationMessage>(R"({"id":"m","replyTo":"r"})")->replyTo);
}

TEST(ConversationMessageTest, ReactionsAreTrimmedAndEmptiesDropped)
{
    // Keys are kept and values trimmed; empty text and null remove their entry.
    const auto message = readText<ConversationMessage>(
        R"({"id":"m","reaction":"  ","reactions":{"0":" 🎉 ","1":"","2":null}})");
    EXPECT_FALSE(message->reaction);
    EXPECT_EQ(message->reactions, (QMap<QString, QString> { { u"0"_s, u"🎉"_s } }));
    // An empty object, or one whose entries were all dropped, gives a present but empty map, which
    // is distinct from no map.
    EXPECT_EQ(readText<ConversationMessage>(R"({"id":"m","reactions":{}})")->reactions,
              (QMap<QString, QString>()));
    EXPECT_EQ(readText<ConversationMessage>(R"({"id":"m","reactions":{"1":""}})")->reactions,
              (QMap<QString, QString>()));
    // One value that is neither text nor null discards the whole map, including the valid entry
    // beside it.
    for (const char *text :
         { R"({"id":"m","reactions":["👍"]})", R"({"id":"m","reactions":{"0":"👍","1":2}})",
           R"({"id":"m","reactions":"👍"})" })
        EXPECT_FALSE(readText<ConversationMessage>(text)->reactions) << text;
    EXPECT_EQ(readText<ConversationMessage>(R"({"id":"m","reaction":"\n👍 "})")->reaction, u"👍"_s);
}

TEST(ConversationMessageTest, AttachmentsElementByElementAndActRecordsTolerant)
{
    // Of the four elements, the one without an id and the bare text are dropped, so a and b remain
    // in their original order. A turn or doneInfo that cannot be read is left empty without
    // failing the message.
    const auto message = readText<ConversationMessage>(R"({"id":"m",
        "attachments":[{"id":"a"},{"name":"no id"},"x",{"id":"b","kind":"image"}],
        "turn":{"reply":7},"doneInfo":{"url":"https://x.test"}})");
    ASSERT_TRUE(message);
    ASSERT_EQ(message->attachments.size(), 2);
    EXPECT_EQ(message->attachments.at(0).id, u"a"_s);
    EXPECT_EQ(message->attachments.at(1).id, u"b"_s);
    EXPECT_FALSE(message->turn);
    EXPECT_FALSE(message->doneInfo);
    EXPECT_TRUE(
        readText<ConversationMessage>(R"({"id":"m","attachments":{}})")->attachments.isEmpty());

    const auto act = readText<ConversationMessage>(R"({"id":"m","seq":4,"role":"assistant",
        "text":"Done","turn":{"reply":"Done","plan":{"output":{"kind":"note"}}},
        "planState":"pending","doneInfo":{"label":"Saved"},"createdAt":"2026-03-05T10:00:00Z"})");
    // Checked from the outside in, because the lines below dereference each level.
    ASSERT_TRUE(act && act->turn && act->turn->plan);
    EXPECT_EQ(act->turn->plan->output.kind(), AgentOutput::Kind::note);
    EXPECT_EQ(act->doneInfo->label, u"Saved"_s);
}

TEST(ConversationPageTest, SkipsDividersAndDropsUnreadableRows)
{
    const auto page = readText<ConversationPage>(R"({"messages":[
        {"id":"m1","role":"user"},{"role":"divider"},{"id":"m2"}]})");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->messages.size(), 2);
    EXPECT_EQ(page->messages.at(0).id, u"m1"_s);
    EXPECT_EQ(page->messages.at(1).id, u"m2"_s);
    EXPECT_FALSE(page->hasMore);

    // The service client has always kept the readable rows of a page.
    const auto odd = readText<ConversationPage>(R"({"hasMore":true,"messages":[
        {"text":"no id"},{"id":"m1"},{"role":"divider","id":3},"row",{"id":"m2","role":4}]})");
    ASSERT_TRUE(odd);
    // Just m1 remains: the other rows lack an id, are a divider, are not an object, or carry a
    // role of the wrong type.
    ASSERT_EQ(odd->messages.size(), 1);
    EXPECT_EQ(odd->messages.at(0).id, u"m1"_s);
    EXPECT_TRUE(odd->hasMore);

    // Null stands for an empty page, but a container of the wrong type fails the page as a whole.
    EXPECT_TRUE(readText<ConversationPage>(R"({"messages":null,"hasMore":null})"));
    EXPECT_FALSE(readText<ConversationPage>(R"({"messages":{}})"));
    EXPECT_FALSE(readText<ConversationPage>(R"({"hasMore":"yes"})"));
    // A divider row is known by its role alone.
    EXPECT_FALSE(ConversationPageRow::read(json(R"({"role":"divider"})")).message);
    // The row itself throws; turning that into a dropped row is up to the page.
    EXPECT_THROW(ConversationPageRow::read(json(R"({"role":"user"})")), DecodingError);
}

TEST(ConversationRecordsTest, StrictRoleAndLossyElements)
{
    EXPECT_EQ(conversationRoleFromRawValue(u"assistant"), ConversationRole::assistant);
    // This parser rejects system, which a message reads as assistant, so the fallback belongs to
    // reading a message.
    EXPECT_FALSE(conversationRoleFromRawValue(u"system"));
    EXPECT_EQ(rawValue(ConversationRole::user), u"user"_s);
    // The wrapper turns a failed read into an empty element instead of throwing, so the reading of
    // a list can go on.
    EXPECT_FALSE(LossyElement<ConversationAttachment>::read(json(R"({"kind":"file"})")).element);
    EXPECT_FALSE(LossyElement<ConversationAttachment>::read(json("12")).element);
    EXPECT_EQ(LossyElement<ConversationAttachment>::read(json(R"({"id":"a"})")).element->id,
              u"a"_s);
}
