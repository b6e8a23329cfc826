#include "model/act_outbox.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

using Role = ActMessage::Role;

const QDateTime kBase = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);

ConversationMessage serviceMessage(const char *text)
{
    return ConversationMessage::read(json(text).toObject());
}

// A message on the service: assistant messages by server id, user messages by sequence number.
ActMessage held(const QString &id, Role role, std::optional<qint64> seq, int minute)
{
    ActMessage message;
    message.id = id;
    message.role = role;
    message.seq = seq;
    if (role == Role::vesko)
        message.serverId = id;
    message.at = kBase.addSecs(minute * 60);
    return message;
}

ActMessage localUser(const QString &id, ActReceipt receipt, int minute)
{
    ActMessage message;
    message.id = id;
    message.role = Role::user;
    message.receipt = receipt;
    message.at = kBase.addSecs(minute * 60);
    return message;
}

QStringList idsOf(const QList<ActMessage> &messages)
{
    QStringList ids;
    for (const ActMessage &message : messages)
        ids.append(message.id);
    return ids;
}

// A page message at kBase + minutes.
QByteArray pageRow(const char *id, const char *role, qint64 seq, int minute)
{
    return QStringLiteral(R"({"id":"%1","role":"%2","seq":%3,"createdAt":"%4"})")
        .arg(QLatin1String(id), QLatin1String(role), QString::number(seq),
             kBase.addSecs(minute * 60).toString(Qt::ISODate))
        .toUtf8();
}

} // namespace

TEST(ActMessageTest, ConvertsServiceMessages)
{
    const ActMessage assistant = ActMessage::fromMessage(serviceMessage(R"({"id":"a1","seq":3,
        "role":"assistant","text":"Hi","createdAt":"2026-03-05T10:00:00.250Z",
        "turn":{"reply":"Hi","plan":{"output":{"kind":"note"}}},"reaction":"👍",
        "replyTo":{"id":"u0","role":"user","text":"Q"},"attachments":[{"id":"f"}]})"));
    EXPECT_EQ(assistant.serverId, u"a1"_s);
    EXPECT_EQ(assistant.seq, 3);
    EXPECT_EQ(assistant.role, Role::vesko);
    EXPECT_EQ(assistant.at, kBase.addMSecs(250));
    EXPECT_EQ(assistant.planState, PlanState::pending);
    EXPECT_EQ(assistant.replyTo, (ActQuote { u"u0"_s, Role::user, u"Q"_s }));
    EXPECT_EQ(assistant.reaction, u"👍"_s);
    EXPECT_EQ(assistant.attachments.size(), 1);
    EXPECT_FALSE(assistant.receipt || assistant.streaming || assistant.planPending);

    // No plan: no plan state, whatever the service sent.
    const ActMessage talk = ActMessage::fromMessage(
        serviceMessage(R"({"id":"a2","turn":{"reply":"x"},"planState":"done","createdAt":""})"));
    EXPECT_FALSE(talk.planState);
    EXPECT_EQ(talk.at, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(ActMessage::fromMessage(serviceMessage(R"({"id":"a","createdAt":"yesterday"})")).at,
              QDateTime::fromSecsSinceEpoch(0, Qt::UTC));

    const ActMessage user = ActMessage::fromMessage(serviceMessage(R"({"id":"u1","seq":0,
        "role":"user","turn":{"reply":"x","plan":{"output":{"kind":"note"}}},
        "doneInfo":{"label":"l"},"replyTo":{"id":"a0","role":"assistant"}})"));
    EXPECT_FALSE(user.serverId);
    EXPECT_FALSE(user.turn || user.planState || user.doneInfo);
    EXPECT_EQ(user.replyTo->role, Role::vesko);
    EXPECT_TRUE(user.canReact());
    EXPECT_TRUE(user.canDelete());
}

TEST(ActMessageTest, ReactAndDeleteFollowTheOnServiceRule)
{
    ActMessage localAssistant = held(u"x"_s, Role::vesko, std::nullopt, 0);
    localAssistant.serverId.reset();
    EXPECT_FALSE(localAssistant.canReact());
    EXPECT_FALSE(localAssistant.canDelete());

    const ActMessage assistant = held(u"a"_s, Role::vesko, 4, 0);
    EXPECT_TRUE(assistant.canReact());
    EXPECT_FALSE(assistant.canDelete());

    struct Case
    {
        std::optional<ActReceipt> receipt;
        bool onService;
    };
    for (const Case &c : { Case { ActReceipt::delivered, true }, Case { ActReceipt::read, true },
                           Case { ActReceipt::sending, false }, Case { ActReceipt::failed, false },
                           Case { std::nullopt, false } }) {
        ActMessage user = localUser(u"u"_s, ActReceipt::sending, 0);
        user.receipt = c.receipt;
        EXPECT_EQ(user.canReact(), c.onService);
        EXPECT_EQ(user.canDelete(), c.onService);
        user.streaming = true;
        EXPECT_FALSE(user.canReact());
    }
}

TEST(ActMessageTest, ReactionsPerPart)
{
    ActMessage message = held(u"a"_s, Role::vesko, 1, 0);
    message.reaction = u"👍"_s;
    message.setReaction(u"🎉"_s, 2);
    const QMap<QString, QString> both { { u"0"_s, u"👍"_s }, { u"2"_s, u"🎉"_s } };
    EXPECT_EQ(message.reactions, both);
    EXPECT_EQ(message.reaction, u"👍"_s);
    message.setReaction(std::nullopt, 0);
    EXPECT_EQ(message.reactions, (QMap<QString, QString> { { u"2"_s, u"🎉"_s } }));
    EXPECT_FALSE(message.reaction);
    message.setReaction(std::nullopt, 2);
    EXPECT_EQ(message.reactions, (QMap<QString, QString>()));
    message.setReaction(u"❤️"_s, 12);
    EXPECT_EQ(message.reactions->value(u"12"_s), u"❤️"_s);

    ActMessage fresh = held(u"b"_s, Role::vesko, 1, 0);
    fresh.setReaction(u"👀"_s, 0);
    EXPECT_EQ(fresh.reaction, u"👀"_s);
    EXPECT_EQ(fresh.reactions, (QMap<QString, QString> { { u"0"_s, u"👀"_s } }));
}

TEST(ActMessageTest, APendingPlanDraftedMoreThanADayBeforeOpeningIsStale)
{
    const QDateTime openedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    const struct
    {
        qint64 secondsBefore;
        std::optional<PlanState> state;
        bool stale;
    } cases[] = {
        { 86'401, PlanState::pending, true },    { 86'400, PlanState::pending, false },
        { 3'600, PlanState::pending, false },    { 86'401, PlanState::done, false },
        { 86'401, PlanState::cancelled, false }, { 86'401, std::nullopt, false },
    };
    for (const auto &c : cases) {
        ActMessage message = held(u"a"_s, Role::vesko, 1, 0);
        message.at = openedAt.addSecs(-c.secondsBefore);
        message.planState = c.state;
        EXPECT_EQ(message.staleDraftedAt(openedAt),
                  c.stale ? std::optional(message.at) : std::nullopt)
            << c.secondsBefore;
    }
    ActMessage undated = held(u"b"_s, Role::vesko, 1, 0);
    undated.at = QDateTime();
    undated.planState = PlanState::pending;
    EXPECT_FALSE(undated.staleDraftedAt(openedAt));
}

TEST(ActMessageTest, ReactionOfEachPart)
{
    ActMessage mapped = held(u"a"_s, Role::vesko, 1, 0);
    mapped.reactions = QMap<QString, QString> { { u"0"_s, u"👍"_s }, { u"2"_s, u"❤️"_s } };
    // The older single reaction counts for part 0 only, and not once a map exists.
    ActMessage single = held(u"b"_s, Role::user, 2, 1);
    single.reaction = u"🔥"_s;
    ActMessage both = single;
    both.reactions = QMap<QString, QString> { { u"1"_s, u"👍"_s } };
    const struct
    {
        const ActMessage &message;
        qint64 part;
        std::optional<QString> expected;
    } cases[] = {
        { mapped, 0, u"👍"_s }, { mapped, 1, std::nullopt }, { mapped, 2, u"❤️"_s },
        { single, 0, u"🔥"_s }, { single, 1, std::nullopt }, { both, 0, std::nullopt },
        { both, 1, u"👍"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.message.reactionOfPart(c.part), c.expected)
            << c.message.id.toStdString() << c.part;
}

TEST(ActMessageTest, ReceiptsChangeOnlyWhereAllConditionsHold)
{
    const QList<ActMessage> messages
        = { localUser(u"u1"_s, ActReceipt::sending, 0), localUser(u"u2"_s, ActReceipt::failed, 1),
            held(u"u3"_s, Role::user, 3, 2), held(u"a1"_s, Role::vesko, 4, 3) };
    EXPECT_EQ(ActMessage::updatingReceipts(messages, ActReceipt::delivered, QSet<QString> {}),
              messages);

    const auto all = ActMessage::updatingReceipts(messages, ActReceipt::read);
    EXPECT_EQ(all.at(0).receipt, ActReceipt::read);
    EXPECT_EQ(all.at(1).receipt, ActReceipt::read);
    EXPECT_FALSE(all.at(2).receipt); // no receipt: never changed
    EXPECT_FALSE(all.at(3).receipt);

    const auto retried = ActMessage::updatingReceipts(messages, ActReceipt::sending, std::nullopt,
                                                      QList<ActReceipt> { ActReceipt::failed });
    EXPECT_EQ(retried.at(0).receipt, ActReceipt::sending);
    EXPECT_EQ(retried.at(1).receipt, ActReceipt::sending);
    const auto cleared
        = ActMessage::updatingReceipts(messages, std::nullopt, QSet<QString> { u"u2"_s });
    EXPECT_EQ(cleared.at(0).receipt, ActReceipt::sending);
    EXPECT_FALSE(cleared.at(1).receipt);
}

TEST(ActMessageTest, QuotesTimesAndGroups)
{
    ActMessage local = localUser(u"local-1"_s, ActReceipt::delivered, 0);
    local.serverId = u"s1"_s;
    const QList<ActMessage> messages
        = { local, held(u"a1"_s, Role::vesko, 2, 1), held(u"a2"_s, Role::vesko, 3, 11),
            held(u"a3"_s, Role::vesko, 4, 21) };
    EXPECT_EQ(ActMessage::localId(u"s1"_s, messages), u"local-1"_s);
    EXPECT_EQ(ActMessage::localId(u"a2"_s, messages), u"a2"_s);
    EXPECT_FALSE(ActMessage::localId(u"zz"_s, messages));

    QList<ActMessage> timed = messages;
    timed[3].at = timed[2].at.addSecs(601);
    timed[2].at = timed[1].at.addSecs(600);
    const std::pair<qsizetype, std::pair<bool, bool>> cases[] = {
        { -1, { false, true } }, { 0, { true, true } }, { 1, { false, true } },
        { 2, { false, false } }, { 3, { true, true } }, { 4, { false, true } },
    };
    for (const auto &[index, expected] : cases) {
        EXPECT_EQ(ActMessage::showsTime(index, timed), expected.first) << index;
        EXPECT_EQ(ActMessage::startsGroup(index, timed), expected.second) << index;
    }
}

TEST(ActMessageTest, MergedKeepsWhatTheApplicationKnows)
{
    ActMessage mine = localUser(u"local-1"_s, ActReceipt::read, 5);
    mine.text = u"my words"_s;
    mine.replyTo = ActQuote { u"a0"_s, Role::vesko, u"q"_s };
    mine.attachments = { ConversationAttachment { u"f1"_s } };
    mine.reactions = QMap<QString, QString> { { u"0"_s, u"👍"_s } };
    const QHash<QString, ActMessage> known { { u"u1"_s, mine } };

    const ActMessage merged = ActMessage::merged(
        serviceMessage(R"({"id":"u1","seq":9,"role":"user","text":"server words",
                           "createdAt":"2026-03-05T11:00:00Z"})"),
        known);
    EXPECT_EQ(merged.id, u"local-1"_s);
    EXPECT_EQ(merged.text, u"my words"_s);
    EXPECT_EQ(merged.at, mine.at);
    EXPECT_EQ(merged.receipt, ActReceipt::read);
    EXPECT_EQ(merged.seq, 9);
    EXPECT_EQ(merged.replyTo, mine.replyTo);
    EXPECT_EQ(merged.attachments, mine.attachments);
    EXPECT_FALSE(merged.reactions); // the service's absent reactions clear the held ones

    ActMessage assistant = held(u"a1"_s, Role::vesko, 4, 0);
    assistant.turn = AgentTurn { u"old"_s, std::nullopt };
    const ActMessage replanned = ActMessage::merged(
        serviceMessage(R"({"id":"a1","seq":4,"turn":{"reply":"new","plan":{"output":
            {"kind":"note"}}},"doneInfo":{"label":"Saved"}})"),
        { { u"a1"_s, assistant } });
    EXPECT_EQ(replanned.turn->reply, u"new"_s);
    EXPECT_EQ(replanned.planState, PlanState::pending);
    EXPECT_EQ(replanned.doneInfo->label, u"Saved"_s);
    const ActMessage unplanned = ActMessage::merged(
        serviceMessage(R"({"id":"a1","turn":{"reply":"new"}})"), { { u"a1"_s, assistant } });
    EXPECT_EQ(unplanned.turn->reply, u"old"_s);
    EXPECT_EQ(ActMessage::merged(serviceMessage(R"({"id":"zz","role":"user"})"), known).id,
              u"zz"_s);
}

TEST(ActOutboxTest, EnqueueSkipsQueuedIdsOnly)
{
    ActOutbox outbox;
    outbox.enqueue({ { u"a"_s, u"1"_s, std::nullopt, {} } });
    outbox.enqueue({ { u"a"_s, u"again"_s, std::nullopt, {} },
                     { u"b"_s, u"2"_s, std::nullopt, {} },
                     { u"b"_s, u"3"_s, std::nullopt, { u"f"_s } } });
    ASSERT_EQ(outbox.unsent.size(), 3);
    EXPECT_EQ(outbox.unsent.at(0).text, u"1"_s);
    EXPECT_EQ(outbox.unsent.at(2).attachments, QStringList { u"f"_s });
    EXPECT_FALSE(outbox.inFlight);
    EXPECT_EQ(outbox.generation, 0);
}

TEST(ActPagingTest, PrependingOlderSkipsHeldMessages)
{
    const QList<ActMessage> messages = { held(u"a5"_s, Role::vesko, 5, 50) };
    const QList<ConversationMessage> page
        = { serviceMessage(pageRow("a3", "assistant", 3, 30).constData()),
            serviceMessage(pageRow("a5", "assistant", 5, 50).constData()) };
    EXPECT_EQ(idsOf(ActMessage::prependingOlder(page, messages)),
              (QStringList { u"a3"_s, u"a5"_s }));
    EXPECT_EQ(ActMessage::prependingOlder({ page.at(1) }, messages), messages);
}

TEST(ActPagingTest, MergingAnEmptyPage)
{
    ActMessage localAssistant = held(u"err"_s, Role::vesko, std::nullopt, 9);
    localAssistant.serverId.reset();
    const QList<ActMessage> messages
        = { held(u"a1"_s, Role::vesko, 1, 0), localUser(u"s"_s, ActReceipt::sending, 1),
            localUser(u"d"_s, ActReceipt::delivered, 2), localUser(u"f"_s, ActReceipt::failed, 3),
            localAssistant };
    EXPECT_EQ(ActMessage::mergingPage({}, messages, true), messages);
    EXPECT_EQ(idsOf(ActMessage::mergingPage({}, messages, false)),
              (QStringList { u"s"_s, u"f"_s, u"err"_s }));
}

TEST(ActPagingTest, MergingTheNewestPage)
{
    // The page holds seq 10..12 at minutes 100..120.
    const QList<ConversationMessage> page
        = { serviceMessage(pageRow("a10", "assistant", 10, 100).constData()),
            serviceMessage(pageRow("u11", "user", 11, 110).constData()),
            serviceMessage(pageRow("a12", "assistant", 12, 120).constData()) };

    ActMessage sentByMe = localUser(u"local-11"_s, ActReceipt::read, 109);
    sentByMe.serverId = u"u11"_s;
    sentByMe.text = u"as typed"_s;
    const QList<ActMessage> messages = {
        held(u"a4"_s, Role::vesko, 4, 40), // older than the page
        held(u"a11x"_s, Role::vesko, 11, 111), // inside the page's range, unknown to it
        localUser(u"sending"_s, ActReceipt::sending, 90), // local only: always after the page
        sentByMe,
        localUser(u"early"_s, ActReceipt::delivered, 95), // no seq, before the first date
        localUser(u"between"_s, ActReceipt::delivered, 115), // no seq, inside the dates
        localUser(u"late"_s, ActReceipt::delivered, 130), // no seq, after every date
        held(u"a10"_s, Role::vesko, 10, 100),
    };

    const QList<ActMessage> more = ActMessage::mergingPage(page, messages, true);
    EXPECT_EQ(idsOf(more),
              (QStringList { u"a4"_s, u"early"_s, u"a10"_s, u"local-11"_s, u"a12"_s, u"sending"_s,
                             u"late"_s }));
    EXPECT_EQ(more.at(3).text, u"as typed"_s);
    EXPECT_EQ(more.at(3).seq, 11);
    EXPECT_EQ(more.at(3).receipt, ActReceipt::read);

    const QList<ActMessage> complete = ActMessage::mergingPage(page, messages, false);
    EXPECT_EQ(idsOf(complete),
              (QStringList { u"a10"_s, u"local-11"_s, u"a12"_s, u"sending"_s, u"late"_s }));
}

// A delivered message the service stores under an id of its own is its page copy whatever the
// two clocks say: with the computer's clock ahead it would otherwise stay beside it.
TEST(ActPagingTest, MatchesTheUsersMessagesByTheirClientIdFirst)
{
    const QList<ConversationMessage> page = {
        serviceMessage(pageRow("a10", "assistant", 10, 100).constData()),
        serviceMessage(R"({"id":"m-11","role":"user","seq":11,"clientId":"act-1",
                           "createdAt":"2026-03-05T11:50:00Z"})"),
    };
    for (const ActReceipt receipt :
         { ActReceipt::sending, ActReceipt::delivered, ActReceipt::read }) {
        ActMessage ahead = localUser(u"act-1"_s, receipt, 130); // a clock 20 minutes fast
        ahead.text = u"as typed"_s;
        const QList<ActMessage> messages
            = { held(u"a10"_s, Role::vesko, 10, 100), ahead, localUser(u"act-2"_s, receipt, 131) };
        for (const bool hasMore : { true, false }) {
            const QList<ActMessage> merged = ActMessage::mergingPage(page, messages, hasMore);
            EXPECT_EQ(idsOf(merged).count(u"act-1"_s), 1);
            ASSERT_EQ(idsOf(merged).indexOf(u"act-1"_s), 1);
            EXPECT_EQ(merged.at(1).serverId, u"m-11"_s);
            EXPECT_EQ(merged.at(1).seq, 11);
            EXPECT_EQ(merged.at(1).text, u"as typed"_s);
            // A message the page does not know stays after it.
            EXPECT_EQ(merged.last().id, u"act-2"_s);
        }
    }
}

TEST(ActPagingTest, TheFirstPageTakesInWhatWasSentMeanwhile)
{
    ActMessage acked = localUser(u"act-1"_s, ActReceipt::read, 1);
    ActMessage answer = held(u"act-9"_s, Role::vesko, std::nullopt, 2);
    answer.serverId = u"m-12"_s;
    const ActMessage pending = localUser(u"act-2"_s, ActReceipt::sending, 3);
    const QList<ConversationMessage> page = {
        serviceMessage(pageRow("a10", "assistant", 10, 0).constData()),
        serviceMessage(R"({"id":"m-11","role":"user","seq":11,"clientId":"act-1"})"),
        serviceMessage(pageRow("m-12", "assistant", 12, 2).constData()),
    };
    const QList<ActMessage> merged = ActMessage::withFirstPage(page, { acked, answer, pending });
    EXPECT_EQ(idsOf(merged), (QStringList { u"a10"_s, u"act-1"_s, u"act-9"_s, u"act-2"_s }));
    EXPECT_EQ(merged.at(1).receipt, ActReceipt::read);
    EXPECT_EQ(merged.at(2).seq, 12);
}

// A refresh whose middle row cannot be read keeps the message already shown for it, in its
// place; so does an empty refresh whose rows all failed. A page without dropped rows still
// drops what it lacks.
TEST(ActPagingTest, ARowThePageLeftOutIsNoDeletion)
{
    const auto page = [](const QByteArray &rows, bool hasMore) {
        const QByteArray text = QByteArray(R"({"hasMore":)") + (hasMore ? "true" : "false")
            + R"(,"messages":[)" + rows + "]}";
        const auto read = ConversationPage::fromJson(json(text.constData()));
        EXPECT_TRUE(read);
        return read.value_or(ConversationPage {});
    };
    const QList<ActMessage> messages
        = { held(u"a10"_s, Role::vesko, 10, 100), held(u"a11"_s, Role::vesko, 11, 110),
            held(u"a12"_s, Role::vesko, 12, 120), localUser(u"s"_s, ActReceipt::sending, 125) };
    const QByteArray first = pageRow("a10", "assistant", 10, 100);
    const QByteArray last = pageRow("a12", "assistant", 12, 120);

    // The middle row has a role that is no string: it cannot be read, its id can.
    const ConversationPage odd = page(first + R"(,{"id":"a11","role":5,"seq":11},)" + last, false);
    EXPECT_EQ(odd.messages.size(), 2);
    EXPECT_EQ(odd.droppedRows, 1);
    EXPECT_EQ(idsOf(ActMessage::mergingPage(odd, messages)),
              (QStringList { u"a10"_s, u"a11"_s, u"a12"_s, u"s"_s }));

    // A left-out row without a readable id could be any missing message: none is dropped.
    const ConversationPage anonymous = page(first + R"(,{"role":5,"seq":11},)" + last, false);
    EXPECT_EQ(idsOf(ActMessage::mergingPage(anonymous, messages)),
              (QStringList { u"a10"_s, u"a11"_s, u"a12"_s, u"s"_s }));

    const ConversationPage allFailed = page(R"({"id":"a10","role":[]},{"role":1})", false);
    EXPECT_TRUE(allFailed.messages.isEmpty());
    EXPECT_EQ(ActMessage::mergingPage(allFailed, messages), messages);

    const ConversationPage clean = page(first + "," + last, false);
    EXPECT_EQ(idsOf(ActMessage::mergingPage(clean, messages)),
              (QStringList { u"a10"_s, u"a12"_s, u"s"_s }));
}

// An older page whose rows all fail still moves the cursor back past itself, so paging never
// asks for the same page again; without any sequence number it cannot move and says so.
TEST(ActPagingTest, PagingMovesPastAPageOfUnreadableRows)
{
    const auto read = [](const char *text) {
        return ConversationPage::fromJson(json(text)).value_or(ConversationPage {});
    };
    const ConversationPage broken
        = read(R"({"hasMore":true,"messages":[{"id":"a7","role":5,"seq":7},{"seq":"8"}]})");
    EXPECT_TRUE(broken.messages.isEmpty());
    EXPECT_EQ(broken.droppedRows, 2);
    EXPECT_EQ(broken.olderCursor(10), 7);
    EXPECT_EQ(broken.olderCursor(std::nullopt), 7);
    EXPECT_EQ(broken.olderCursor(7), std::nullopt) << "the same page again";
    EXPECT_EQ(read(R"({"hasMore":true,"messages":[{"role":5}]})").olderCursor(10), std::nullopt);
    EXPECT_EQ(read(R"({"hasMore":false,"messages":[{"id":"a1","seq":1}]})").olderCursor(10),
              std::nullopt);
}

TEST(ActPagingTest, TheFirstHeldCopyOfAKeyWins)
{
    ActMessage first = held(u"a1"_s, Role::vesko, 1, 0);
    first.text = u"first"_s;
    ActMessage second = first;
    second.text = u"second"_s;
    const QList<ActMessage> merged = ActMessage::mergingPage(
        { serviceMessage(pageRow("a1", "assistant", 1, 0).constData()) }, { first, second }, false);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.at(0).text, u"first"_s);
}

TEST(ActPagingTest, RefreshingPlansTouchesOnlyPlannedCopies)
{
    ActMessage planned = held(u"a1"_s, Role::vesko, 1, 0);
    planned.turn = AgentTurn { u"r"_s, std::nullopt };
    const QList<ActMessage> messages
        = { planned, held(u"a2"_s, Role::vesko, 2, 1), localUser(u"u"_s, ActReceipt::sending, 2) };
    const QList<ConversationMessage> page = {
        serviceMessage(R"({"id":"a1","turn":{"reply":"r","plan":{"output":{"kind":"note"}}},
                           "planState":"cancelled"})"),
        serviceMessage(R"({"id":"a1","turn":{"reply":"r","plan":{"output":{"kind":"note"}}},
                           "planState":"done","doneInfo":{"label":"Saved"}})"),
        serviceMessage(R"({"id":"a2","turn":{"reply":"no plan"},"planState":"done"})"),
        serviceMessage(R"({"id":"u","turn":{"reply":"r","plan":{"output":{"kind":"note"}}}})"),
    };
    const QList<ActMessage> refreshed = ActMessage::refreshingPlans(messages, page);
    ASSERT_EQ(refreshed.size(), 3);
    EXPECT_EQ(refreshed.at(0).planState, PlanState::done);
    EXPECT_EQ(refreshed.at(0).doneInfo->label, u"Saved"_s);
    EXPECT_TRUE(refreshed.at(0).turn->plan);
    EXPECT_EQ(refreshed.at(1), messages.at(1));
    EXPECT_EQ(refreshed.at(2), messages.at(2));
}

TEST(ActPagingTest, CursorAndUnseenCount)
{
    const QList<ActMessage> messages
        = { localUser(u"s"_s, ActReceipt::sending, 0), held(u"a7"_s, Role::vesko, 7, 1),
            held(u"u8"_s, Role::user, 8, 2), held(u"a9"_s, Role::vesko, 9, 3) };
    EXPECT_EQ(ActMessage::firstServerSeq(messages), 7);
    EXPECT_FALSE(ActMessage::firstServerSeq({ messages.at(0) }));
    EXPECT_EQ(ActMessage::unseenCount(messages, std::nullopt), 2);
    EXPECT_EQ(ActMessage::unseenCount(messages, u"a7"_s), 1);
    EXPECT_EQ(ActMessage::unseenCount(messages, u"a9"_s), 0);
    EXPECT_EQ(ActMessage::unseenCount(messages, u"gone"_s), 2);
}

TEST(MascotStateTest, RawValues)
{
    for (MascotState state : allMascotStates)
        EXPECT_EQ(mascotStateFromRawValue(rawValue(state)), state);
    EXPECT_EQ(rawValue(MascotState::thinking), u"thinking"_s);
    EXPECT_FALSE(mascotStateFromRawValue(u"Idle"));
}
