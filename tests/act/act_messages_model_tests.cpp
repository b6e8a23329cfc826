#include "act/act_messages_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

ActMessage message(const QString &id, const QString &text = {})
{
    ActMessage m;
    m.id = id;
    m.text = text.isEmpty() ? id : text;
    return m;
}

QList<ActMessage> list(std::initializer_list<const char *> ids)
{
    QList<ActMessage> messages;
    for (const char *id : ids)
        messages.append(message(QString::fromLatin1(id)));
    return messages;
}

QStringList shown(const ActMessagesModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.data(model.index(row), ActMessagesModel::IdRole).toString());
    return ids;
}

// Each change of the list reaches the view as the rows it touches, never as a reset.
TEST(ActMessagesModelTest, ReportsRowsNotResets)
{
    struct Case
    {
        const char *name;
        QList<ActMessage> before;
        QList<ActMessage> after;
        int inserted;
        int removed;
        int changed;
    };
    QList<ActMessage> edited = list({ "a", "b", "c" });
    edited[1].text = u"edited"_s;
    const Case cases[] = {
        { "a bubble appended", list({ "a", "b" }), list({ "a", "b", "c" }), 1, 0, 0 },
        { "a receipt changed", list({ "a", "b", "c" }), edited, 0, 0, 1 },
        { "a bubble withdrawn", list({ "a", "b", "c" }), list({ "a", "c" }), 0, 1, 0 },
        { "an older page put above", list({ "c", "d" }), list({ "a", "b", "c", "d" }), 1, 0, 0 },
        { "a message put back in the middle", list({ "a", "c" }), list({ "a", "b", "c" }), 1, 0,
          0 },
        { "a page merged around", list({ "x", "b", "y" }), list({ "a", "b", "c", "y" }), 2, 1, 0 },
        { "one moved", list({ "a", "b", "c" }), list({ "b", "c", "a" }), 1, 1, 0 },
        { "emptied", list({ "a", "b" }), {}, 0, 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActMessagesModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setMessages(c.before);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setMessages(c.after);
        EXPECT_EQ(resets.size(), 0);
        EXPECT_EQ(inserts.size(), c.inserted);
        EXPECT_EQ(removals.size(), c.removed);
        // Rows whose look follows a neighbour are told apart, with the roles that changed.
        const auto whole
            = std::count_if(changes.cbegin(), changes.cend(), [](const QList<QVariant> &args) {
                  return args.at(2).value<QList<int>>().isEmpty();
              });
        EXPECT_EQ(whole, c.changed);
        QStringList expected;
        for (const ActMessage &m : c.after)
            expected.append(m.id);
        EXPECT_EQ(shown(model), expected);
        EXPECT_EQ(model.messages(), c.after);
    }
}

TEST(ActMessagesModelTest, ReadsTheMessageForTheView)
{
    ActMessagesModel model;
    ActMessage m = message(u"m1"_s, u"hello"_s);
    m.role = ActMessage::Role::user;
    m.receipt = ActReceipt::delivered;
    m.reaction = u"👍"_s;
    m.replyTo = ActQuote { u"a0"_s, ActMessage::Role::vesko, u"quoted"_s };
    model.setMessages({ m });
    const QModelIndex row = model.index(0);
    EXPECT_EQ(model.data(row, ActMessagesModel::RoleRole), u"user"_s);
    EXPECT_EQ(model.data(row, ActMessagesModel::ReceiptRole), u"delivered"_s);
    EXPECT_EQ(model.data(row, ActMessagesModel::ReactionsRole).toMap().value(u"0"_s), u"👍"_s);
    EXPECT_EQ(model.data(row, ActMessagesModel::ReplyToRoleRole), u"vesko"_s);
    EXPECT_TRUE(model.data(row, ActMessagesModel::CanDeleteRole).toBool());
    EXPECT_EQ(model.indexOf(u"m1"_s), 0);
    EXPECT_EQ(model.indexOf(u"none"_s), -1);
}

} // namespace
