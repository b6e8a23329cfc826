#include "act/act_message_rows.h"
#include "act/act_messages_model.h"
#include "act_thread_fixtures.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;
using namespace thread_fixtures;
namespace S = ActMessageRows;

TEST(ActMessageRows, PartsReactionsAndInsetsOfAMessage)
{
    ActMessage m = vesko(u"v1"_s, 0, u"First part\n\nSecond part"_s);
    m.attachments = { photo(u"a1"_s) };
    m.reactions = QMap<QString, QString> { { u"0"_s, u"👍"_s }, { u"2"_s, u"❤️"_s } };
    const QStringList parts = S::messageBubbleParts(m);
    ASSERT_EQ(parts.size(), 2);
    // With an attachment stack, bubbles are parts 1 and 2.
    EXPECT_EQ(S::reactionPart(m, 0), 1);
    EXPECT_EQ(S::reactionPart(m, 1), 2);
    EXPECT_EQ(S::reactionInset(m, 2), 8);
    EXPECT_EQ(S::reactionInset(m, 1), 0);
    EXPECT_EQ(S::firstPartInset(m, 14), 4);

    // Blank text with an attachment makes no bubble; without one it keeps its bubble.
    ActMessage blank = user(u"u2"_s, 0);
    blank.text = u"   "_s;
    EXPECT_EQ(S::messageBubbleParts(blank).size(), 1);
    blank.attachments = { photo(u"a2"_s) };
    EXPECT_TRUE(S::messageBubbleParts(blank).isEmpty());

    ActMessage reply = user(u"u3"_s, 0);
    reply.replyTo = ActQuote { u"v1"_s, ActMessageRole::vesko, u"x"_s };
    EXPECT_EQ(S::firstPartInset(reply, 14), 0);
    reply.replyTo.reset();
    EXPECT_EQ(S::firstPartInset(reply, 14), 14);
}

TEST(ActMessageRows, SpacingAndReceiptsFollowTheNeighbours)
{
    const QList<ActMessage> thread {
        user(u"u1"_s, 0, ActReceipt::read),
        vesko(u"v1"_s, 1),
        vesko(u"v2"_s, 2),
        user(u"u2"_s, 20, ActReceipt::failed),
        user(u"u3"_s, 21, ActReceipt::delivered),
        user(u"u4"_s, 22, ActReceipt::sending),
    };
    const double spacing[] = { 14, 14, 3, 14, 3, 3 };
    for (qsizetype i = 0; i < thread.size(); ++i)
        EXPECT_EQ(S::topSpacing(i, thread), spacing[i]) << i;
    // The failed message shows its retry line anywhere; delivered only under the newest user
    // message, which here is still sending: none.
    const QString receipts[] = { {}, {}, {}, u"failed"_s, {}, {} };
    for (qsizetype i = 0; i < thread.size(); ++i)
        EXPECT_EQ(S::receiptLine(i, thread), receipts[i]) << i;
    QList<ActMessage> delivered = thread.mid(0, 5);
    EXPECT_EQ(S::receiptLine(4, delivered), u"Delivered"_s);
    EXPECT_EQ(S::receiptLine(0, delivered.mid(0, 3)), u"Read"_s);
}

TEST(ActMessageRows, TheRowsOfTheListFollowANewNeighbour)
{
    ActMessagesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setMessages({ user(u"u1"_s, 0, ActReceipt::delivered) });
    auto receipt = [&](int row) {
        return model.data(model.index(row), ActMessagesModel::ReceiptLineRole).toString();
    };
    EXPECT_EQ(receipt(0), u"Delivered"_s);

    QList<int> changedRows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &, const QList<int> &) {
                         changedRows.append(from.row());
                     });
    // A newer user message takes the receipt: the older row is told, though it did not change.
    model.setMessages(
        { user(u"u1"_s, 0, ActReceipt::delivered), user(u"u2"_s, 1, ActReceipt::delivered) });
    EXPECT_EQ(receipt(0), QString());
    EXPECT_EQ(receipt(1), u"Delivered"_s);
    EXPECT_TRUE(changedRows.contains(0));

    // An older page put in front: the former first row no longer starts the thread, and the
    // view, which drew it with a time header, is told at its new place (and the new row, drawn
    // before its neighbours were known, too).
    changedRows.clear();
    model.setMessages({ user(u"u0"_s, -1, ActReceipt::delivered),
                        user(u"u1"_s, 0, ActReceipt::delivered),
                        user(u"u2"_s, 1, ActReceipt::delivered) });
    EXPECT_EQ(model.data(model.index(1), ActMessagesModel::TopSpacingRole).toDouble(), 3);
    EXPECT_FALSE(model.data(model.index(1), ActMessagesModel::ShowsTimeHeaderRole).toBool());
    EXPECT_TRUE(model.data(model.index(0), ActMessagesModel::ShowsTimeHeaderRole).toBool());
    EXPECT_EQ(changedRows, (QList<int> { 0, 1 }));
}

TEST(ActMessageRows, AStalePlanCarriesItsDate)
{
    ActMessage m = vesko(u"v1"_s, 0);
    m.planState = PlanState::pending;
    const QDateTime opened = m.at.addSecs(86'400);
    EXPECT_FALSE(m.staleDraftedAt(opened));
    EXPECT_EQ(m.staleDraftedAt(opened.addMSecs(1)), m.at);
    m.planState = PlanState::cancelled;
    EXPECT_FALSE(m.staleDraftedAt(opened.addDays(3)));
}

TEST(ActMessageRows, NewMessagesPill)
{
    EXPECT_EQ(S::newMessagesText(1), u"1 new message"_s);
    EXPECT_EQ(S::newMessagesText(2), u"2 new messages"_s);
}

TEST(ActMessageRows, TypingDotsRiseFallAndRest)
{
    EXPECT_NEAR(S::typingDotLevel(0.36, 0), 1, 1e-6);
    EXPECT_NEAR(S::typingDotLevel(0, 0), 0, 1e-6);
    for (double t : { 0.72, 0.8, 1.0, 1.19 })
        EXPECT_EQ(S::typingDotLevel(t, 0), 0) << t;
    // Periodic, before the phase too.
    for (double t : { 0.1, 0.25, 0.5 }) {
        EXPECT_NEAR(S::typingDotLevel(t, 0), S::typingDotLevel(t - 2.4, 0), 1e-9) << t;
        EXPECT_NEAR(S::typingDotLevel(t + 0.15, 0.15), S::typingDotLevel(t, 0), 1e-9) << t;
    }
    EXPECT_NEAR(S::draftingWave(0.8, 0), 1, 1e-6);
    EXPECT_NEAR(S::draftingWave(1.0, 1), 1, 1e-6);
}

} // namespace vesko::test
