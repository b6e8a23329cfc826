#include "act/act_attachment_files.h"
#include "act/act_attachment_image.h"
#include "act/act_bubble_registry.h"
#include "act/act_flow_layout.h"
#include "act/act_messages_model.h"
#include "act/act_reactions.h"
#include "act/act_thread_screen.h"
#include "platform/info_dictionary.h"
#include "support/heif_test_files.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesko::test {

using namespace Qt::StringLiterals;
namespace S = ActThreadScreen;

namespace {

QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()).addSecs(minute * 60);
}

ActMessage message(const QString &id, ActMessageRole role, int minute, const QString &text = {})
{
    ActMessage m;
    m.id = id;
    m.role = role;
    m.at = at(minute);
    m.text = text.isEmpty() ? id : text;
    return m;
}

ActMessage user(const QString &id, int minute, std::optional<ActReceipt> receipt = {})
{
    ActMessage m = message(id, ActMessageRole::user, minute);
    m.receipt = receipt;
    return m;
}

ActMessage vesko(const QString &id, int minute, const QString &text = {})
{
    ActMessage m = message(id, ActMessageRole::vesko, minute, text);
    m.serverId = id;
    return m;
}

ConversationAttachment photo(const QString &id)
{
    ConversationAttachment a;
    a.id = id;
    a.kind = ConversationAttachment::Kind::image;
    a.name = u"shot.jpg"_s;
    return a;
}

} // namespace

// ---- Thread view ------------------------------------------------------------------------------

TEST(ActThreadScreenTest, ColumnWidthsCapAt760LessTheMargins)
{
    struct Case
    {
        double width;
        bool compact;
        S::Widths expected;
    };
    const Case cases[] = {
        { 1200, false, { 712, 555.36, 540 } },
        { 760, true, { 728, 560, 540 } },
        { 759, false, { 711, 554.58, 540 } },
        { 400, true, { 368, 287.04, 338.56 } },
        { 20, false, { 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        const S::Widths w = S::widths(c.width, c.compact);
        EXPECT_DOUBLE_EQ(w.content, c.expected.content) << c.width;
        EXPECT_NEAR(w.bubbleMax, c.expected.bubbleMax, 1e-9) << c.width;
        EXPECT_NEAR(w.cardWidth, c.expected.cardWidth, 1e-9) << c.width;
    }
}

TEST(ActThreadScreenTest, TheListStateLine)
{
    struct Case
    {
        S::ListState state;
        QString line;
    };
    const Case cases[] = {
        { { false, false, true, false, false, false }, u"Loading your conversation…"_s },
        // A failed first page is a failure, never the empty thread's intro.
        { { false, true, true, false, false, false }, u"Couldn’t load your conversation."_s },
        { { true, false, true, false, false, true }, QString() },
        { { true, false, false, true, false, true },
          u"Couldn’t load earlier messages. Scroll up to try again."_s },
        { { true, false, false, true, true, true }, u"Loading earlier messages…"_s },
        { { true, false, false, false, false, true }, u"Loading earlier messages…"_s },
        { { true, false, false, false, false, false },
          u"This is the beginning of your conversation with Vesko."_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::listStateLine(c.state), c.line) << c.line.toStdString();
}

TEST(ActThreadScreenTest, WhatAScrollPositionMeans)
{
    struct Case
    {
        double top;
        double height;
        double viewport;
        bool hasMore;
        bool loadingOlder;
        S::ScrollEvaluation expected;
    };
    const Case cases[] = {
        { -24, 2000, 600, true, false, { false, false, true } },
        { -24.5, 2000, 600, true, false, { true, false, true } },
        { -160, 2000, 600, true, false, { true, false, false } },
        { -159, 2000, 600, true, false, { true, false, true } },
        { -159, 2000, 600, true, true, { true, false, false } },
        { -159, 2000, 600, false, false, { true, false, false } },
        // The bottom edge 79.9 below the viewport's bottom counts as at the bottom; 80 does not.
        { -1320.1, 2000, 600, false, false, { true, true, false } },
        { -1320, 2000, 600, false, false, { true, false, false } },
        { 0, 300, 600, true, false, { false, true, true } },
    };
    for (const Case &c : cases) {
        const S::ScrollEvaluation e = S::evaluateScroll(
            { QRectF(0, c.top, 700, c.height), c.viewport, true, c.hasMore, c.loadingOlder });
        EXPECT_EQ(e, c.expected) << c.top << " " << c.height;
    }
    EXPECT_FALSE(S::evaluateScroll({ QRectF(0, 0, 700, 100), 600, false, true, false }).loadOlder);
}

TEST(ActThreadScreenTest, WhereAKeyGoes)
{
    using K = S::KeyAction;
    struct Case
    {
        const char *tag;
        int key;
        Qt::KeyboardModifiers modifiers;
        S::KeyInput state;
        K action;
    };
    auto state = [](bool dictating, bool menu, bool selecting, bool focused, bool replying,
                    bool composing) {
        S::KeyInput in;
        in.dictating = dictating;
        in.menuOpen = menu;
        in.selecting = selecting;
        in.composerFocused = focused;
        in.replying = replying;
        in.composing = composing;
        return in;
    };
    const Case cases[] = {
        { "escape cancels dictation first",
          Qt::Key_Escape,
          {},
          state(1, 1, 1, 1, 1, 0),
          K::cancelDictation },
        { "then closes the menu", Qt::Key_Escape, {}, state(0, 1, 1, 1, 1, 0), K::closeMenu },
        { "then clears the selection",
          Qt::Key_Escape,
          {},
          state(0, 0, 1, 1, 1, 0),
          K::clearSelection },
        { "then drops the reply", Qt::Key_Escape, {}, state(0, 0, 0, 1, 1, 0), K::dropReply },
        { "not while composing", Qt::Key_Escape, {}, state(0, 0, 0, 1, 1, 1), K::passNoted },
        { "reply kept without focus", Qt::Key_Escape, {}, state(0, 0, 0, 0, 1, 0), K::pass },
        { "return sends", Qt::Key_Return, {}, state(0, 0, 0, 1, 0, 0), K::submit },
        { "keypad enter sends", Qt::Key_Enter, Qt::KeypadModifier, state(0, 0, 0, 1, 0, 0),
          K::submit },
        { "shift-return breaks the line", Qt::Key_Return, Qt::ShiftModifier,
          state(0, 0, 0, 1, 0, 0), K::insertNewline },
        { "return commits the input method",
          Qt::Key_Return,
          {},
          state(0, 0, 0, 1, 0, 1),
          K::passNoted },
        { "return while dictating waits",
          Qt::Key_Return,
          {},
          state(1, 0, 0, 1, 0, 0),
          K::submitAfterDictation },
        { "return elsewhere", Qt::Key_Return, {}, state(0, 0, 0, 0, 0, 0), K::pass },
        { "a letter is only noted", Qt::Key_A, {}, state(0, 0, 0, 1, 0, 0), K::passNoted },
    };
    for (const Case &c : cases) {
        S::KeyInput in = c.state;
        in.key = c.key;
        in.modifiers = c.modifiers;
        EXPECT_EQ(S::routeKey(in), c.action) << c.tag;
    }
}

// ---- Message rows -----------------------------------------------------------------------------

TEST(ActThreadScreenTest, PartsReactionsAndInsetsOfAMessage)
{
    ActMessage m = vesko(u"v1"_s, 0, u"First part\n\nSecond part"_s);
    m.attachments = { photo(u"a1"_s) };
    m.reactions = QMap<QString, QString> { { u"0"_s, u"👍"_s }, { u"2"_s, u"❤️"_s } };
    const QStringList parts = S::messageBubbleParts(m);
    ASSERT_EQ(parts.size(), 2);
    // With an attachment stack, bubbles are parts 1 and 2.
    EXPECT_EQ(S::reactionPart(m, 0), 1);
    EXPECT_EQ(S::reactionPart(m, 1), 2);
    EXPECT_EQ(S::reactionOfPart(m, 0), u"👍"_s);
    EXPECT_FALSE(S::reactionOfPart(m, 1));
    EXPECT_EQ(S::reactionOfPart(m, 2), u"❤️"_s);
    EXPECT_EQ(S::reactionInset(m, 2), 8);
    EXPECT_EQ(S::reactionInset(m, 1), 0);
    EXPECT_EQ(S::firstPartInset(m, 14), 4);

    // The older single reaction counts for part 0 only, and not once a map exists.
    ActMessage legacy = user(u"u1"_s, 0, ActReceipt::delivered);
    legacy.reaction = u"🔥"_s;
    EXPECT_EQ(S::reactionOfPart(legacy, 0), u"🔥"_s);
    EXPECT_FALSE(S::reactionOfPart(legacy, 1));
    legacy.reactions = QMap<QString, QString> { { u"1"_s, u"👍"_s } };
    EXPECT_FALSE(S::reactionOfPart(legacy, 0));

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

TEST(ActThreadScreenTest, SpacingAndReceiptsFollowTheNeighbours)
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

TEST(ActThreadScreenTest, TheRowsOfTheListFollowANewNeighbour)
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

TEST(ActThreadScreenTest, AStalePlanCarriesItsDate)
{
    ActMessage m = vesko(u"v1"_s, 0);
    m.planState = PlanState::pending;
    const QDateTime opened = m.at.addSecs(86'400);
    EXPECT_FALSE(S::draftedAt(m, opened));
    EXPECT_EQ(S::draftedAt(m, opened.addMSecs(1)), m.at);
    m.planState = PlanState::cancelled;
    EXPECT_FALSE(S::draftedAt(m, opened.addDays(3)));
}

TEST(ActThreadScreenTest, NewMessagesPill)
{
    EXPECT_EQ(S::newMessagesText(1), u"1 new message"_s);
    EXPECT_EQ(S::newMessagesText(2), u"2 new messages"_s);
}

// ---- Motion -----------------------------------------------------------------------------------

TEST(ActThreadScreenTest, TypingDotsRiseFallAndRest)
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
    EXPECT_NEAR(S::solveTimingCurve(0.5), 0.5, 1e-6);
    EXPECT_EQ(S::solveTimingCurve(-1), 0);
    EXPECT_EQ(S::solveTimingCurve(2), 1);
    EXPECT_NEAR(S::draftingWave(0.8, 0), 1, 1e-6);
    EXPECT_NEAR(S::draftingWave(1.0, 1), 1, 1e-6);
}

// ---- Replies ----------------------------------------------------------------------------------

TEST(ActThreadScreenTest, SplittingOnNewlines)
{
    struct Case
    {
        QString text;
        int max;
        bool omit;
        QStringList pieces;
    };
    const Case cases[] = {
        { u""_s, -1, true, {} },
        { u""_s, -1, false, { u""_s } },
        { u"a\r\nb"_s, -1, false, { u"a"_s, u"b"_s } },
        { u"a\n\nb"_s, -1, false, { u"a"_s, u""_s, u"b"_s } },
        { u"a\n\nb"_s, -1, true, { u"a"_s, u"b"_s } },
        { u"a\u2028b\u0085c\u000Bd"_s, -1, true, { u"a"_s, u"b"_s, u"c"_s, u"d"_s } },
        { u"a\nb\nc"_s, 1, false, { u"a"_s, u"b\nc"_s } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::splitOnNewlines(c.text, c.max, c.omit), c.pieces) << c.text.toStdString();
    EXPECT_EQ(S::replyBarText(u"  Line one\n\nline two \r\n"_s), u"Line one line two"_s);
    EXPECT_EQ(S::replyBarText(u"\n \n"_s), QString());
    EXPECT_EQ(S::replyBarTitle(ActMessageRole::vesko), u"Replying to Vesko"_s);
    EXPECT_EQ(S::replyQuoteAccessibleName(ActMessageRole::user, u"hi"_s), u"In reply to you: hi"_s);
}

TEST(ActThreadScreenTest, TheSharedLinkAndTheMailBody)
{
    const QUrl url = S::shareUrl();
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_EQ(url.host(), InfoDictionary::main().websiteHost());
    EXPECT_EQ(url.path(), u"/"_s);
    EXPECT_EQ(url.query(), u"utm_source=mac_share&utm_medium=act_message"_s);
    // The host is the build's website, as on the About page, wherever the build points it.
    const auto configured = [](const char *host) {
        return S::shareUrl(InfoDictionary(QJsonObject { { "VeskoWebsiteHost", host } }));
    };
    EXPECT_EQ(configured("vesko.test").toString(),
              u"https://vesko.test/?utm_source=mac_share&utm_medium=act_message"_s);
    EXPECT_EQ(configured(" localhost:8443 ").toString(),
              u"https://localhost:8443/?utm_source=mac_share&utm_medium=act_message"_s);
    EXPECT_EQ(configured("").host(), InfoDictionary().websiteHost());
    // The message's text cannot add headers or recipients to the mail.
    const QUrl mail = S::shareMailUrl(u"Done & dusted?\ncc=eve@example.com"_s);
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded),
              u"Done & dusted?\ncc=eve@example.com\n\n"_s + url.toString());
    EXPECT_TRUE(mail.path().isEmpty());
}

// ---- Menu -------------------------------------------------------------------------------------

TEST(ActThreadScreenTest, TheMenuActionsOfEachKindOfMessage)
{
    auto titles = [](const QList<S::MenuAction> &actions) {
        QStringList list;
        for (const S::MenuAction &action : actions)
            list.append(action.title);
        return list;
    };
    const ActMessage local = user(u"u1"_s, 0, ActReceipt::sending);
    EXPECT_EQ(titles(S::menuActions(local)), (QStringList { u"Copy"_s, u"Select"_s }));
    EXPECT_EQ(S::menuPanelHeight(S::menuActions(local)), 76);

    const ActMessage stored = user(u"u2"_s, 0, ActReceipt::delivered);
    const auto storedActions = S::menuActions(stored);
    EXPECT_EQ(titles(storedActions),
              (QStringList { u"Reply"_s, u"Copy"_s, u"Select"_s, u"Delete"_s }));
    EXPECT_TRUE(storedActions.last().danger && storedActions.last().separated);
    EXPECT_EQ(S::menuPanelHeight(storedActions), 149);

    const ActMessage assistant = vesko(u"v1"_s, 0);
    EXPECT_EQ(titles(S::menuActions(assistant)),
              (QStringList { u"Reply"_s, u"Copy"_s, u"Select"_s, u"Share…"_s }));
    EXPECT_EQ(S::menuPanelHeight(S::menuActions(assistant)), 140);
    ActMessage streaming = assistant;
    streaming.serverId.reset();
    EXPECT_EQ(S::menuPanelHeight(S::menuActions(streaming)), 108);
}

TEST(ActThreadScreenTest, WhereTheMenuGoes)
{
    struct Case
    {
        const char *tag;
        S::MenuInput input;
        S::MenuLayout expected;
    };
    const QSizeF overlay(900, 700);
    const Case cases[] = {
        { "assistant bubble in the middle",
          { QRectF(100, 300, 200, 40),
            QPointF(150, 320),
            ActMessageRole::vesko,
            true,
            140,
            overlay,
            {} },
          { QRectF(100, 300, 200, 40), QPointF(94, 246), QPointF(100, 348), QPointF(100, 246) } },
        { "user bubble: the pill overhangs its right edge",
          { QRectF(500, 300, 300, 40),
            QPointF(600, 320),
            ActMessageRole::user,
            true,
            149,
            overlay,
            {} },
          { QRectF(500, 300, 300, 40), QPointF(544, 246), QPointF(604, 348), QPointF(494, 246) } },
        { "at the top: the pill stays 8 down",
          { QRectF(100, 10, 200, 40),
            QPointF(150, 20),
            ActMessageRole::vesko,
            true,
            140,
            overlay,
            {} },
          { QRectF(100, 10, 200, 40), QPointF(94, 8), QPointF(100, 58), QPointF(100, 8) } },
        { "at the bottom: the panel goes by the click, never above the pill",
          { QRectF(100, 400, 200, 290),
            QPointF(150, 460),
            ActMessageRole::vesko,
            true,
            140,
            overlay,
            {} },
          { QRectF(100, 400, 200, 290), QPointF(94, 346), QPointF(100, 466), QPointF(100, 346) } },
        { "low in the overlay: the pill rises so the panel stays inside",
          { QRectF(100, 600, 200, 90),
            QPointF(150, 680),
            ActMessageRole::vesko,
            true,
            140,
            overlay,
            {} },
          { QRectF(100, 600, 200, 90), QPointF(94, 498), QPointF(100, 552), QPointF(100, 352) } },
        { "an overlay shorter than pill and panel: the panel stays inside, over the pill",
          { QRectF(100, 150, 200, 40),
            QPointF(150, 170),
            ActMessageRole::user,
            true,
            149,
            QSizeF(800, 200),
            {} },
          { QRectF(100, 150, 200, 40), QPointF(44, 8), QPointF(104, 43), QPointF(8, 8) } },
        { "at the bottom without a pill: floor 16",
          { QRectF(100, 20, 200, 670),
            QPointF(150, 680),
            ActMessageRole::user,
            false,
            76,
            overlay,
            {} },
          { QRectF(100, 20, 200, 670), QPointF(44, 8), QPointF(104, 616), QPointF(8, 8) } },
        { "a narrow overlay keeps everything 8 in",
          { QRectF(10, 300, 150, 40),
            QPointF(20, 320),
            ActMessageRole::user,
            true,
            76,
            QSizeF(200, 700),
            {} },
          { QRectF(10, 300, 150, 40), QPointF(8, 246), QPointF(8, 348), QPointF(8, 246) } },
        { "window coordinates less the overlay's origin",
          { QRectF(150, 350, 200, 40), QPointF(200, 370), ActMessageRole::vesko, true, 140, overlay,
            QPointF(50, 50) },
          { QRectF(100, 300, 200, 40), QPointF(94, 246), QPointF(100, 348), QPointF(100, 246) } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::menuLayout(c.input), c.expected) << c.tag;
}

TEST(ActThreadScreenTest, TheBubbleUnderAPoint)
{
    ActBubbleRegistry registry;
    registry.setViewport(QRectF(0, 0, 800, 600));
    registry.setHeader(QRectF(0, 0, 800, 120));
    registry.setEntry(u"m1-0"_s, u"m1"_s, 0, u"Hello"_s, u"vesko"_s, QRectF(20, 100, 200, 50));
    registry.setEntry(u"m2-0"_s, u"m2"_s, 1, u"Hi"_s, u"user"_s, QRectF(500, 300, 100, 40));
    registry.setEntry(u"stale"_s, u"m3"_s, 0, u"Old"_s, u"user"_s, QRectF(0, 590, 800, 100));
    struct Case
    {
        const char *tag;
        QPointF point;
        QString messageId;
    };
    const Case cases[] = {
        { "under the header", QPointF(30, 110), {} },
        { "just below the header", QPointF(30, 120), u"m1"_s },
        { "right edge is outside", QPointF(600, 320), {} },
        { "left edge is inside", QPointF(500, 300), u"m2"_s },
        { "between bubbles", QPointF(400, 250), {} },
        { "below the scroll area", QPointF(10, 650), {} },
    };
    for (const Case &c : cases) {
        const auto hit = registry.hitTest(c.point);
        EXPECT_EQ(hit ? hit->messageId : QString(), c.messageId) << c.tag;
    }
    EXPECT_EQ(registry.hitTest(QPointF(510, 310))->part, 1);
    registry.removeEntry(u"m2-0"_s);
    EXPECT_FALSE(registry.hitTest(QPointF(510, 310)));
}

// ---- Attachments ------------------------------------------------------------------------------

TEST(ActThreadScreenTest, ShownPhotoSizes)
{
    struct Case
    {
        std::optional<double> w;
        std::optional<double> h;
        double maxSide;
        QSizeF expected;
    };
    const Case cases[] = {
        { 4000, 3000, 260, { 260, 195 } }, { 1000, 4000, 260, { 72, 260 } },
        { 100, 50, 260, { 260, 130 } },    { {}, {}, 260, { 260, 195 } },
        { 0, 0, 260, { 260, 260 } },       { 4000, 3000, 200, { 200, 150 } },
        { 3000, 10, 260, { 260, 56 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(S::attachmentImageSize(c.w, c.h, c.maxSide), c.expected)
            << c.w.value_or(-1) << "x" << c.h.value_or(-1);
}

TEST(ActThreadScreenTest, CaptionsAndTileTexts)
{
    EXPECT_EQ(S::fileCardCaption(u"report.final.pdf"_s, 2'400'000), u"PDF · 2.4 MB"_s);
    EXPECT_EQ(S::fileCardCaption(u"notes"_s, 0), QString());
    EXPECT_EQ(S::fileCardCaption(u"notes"_s, 999), u"999 bytes"_s);
    EXPECT_EQ(S::draftBadgeText(u"archive.backup.tar.gz"_s), u"GZ"_s);
    EXPECT_EQ(S::draftBadgeText(u"README"_s), u"FILE"_s);
    EXPECT_EQ(S::draftBadgeText(u"data.jsonld"_s), u"JSON"_s);
    EXPECT_EQ(S::draftStatusText(u"uploading"_s, {}, 10), u"Uploading…"_s);
    EXPECT_EQ(S::draftStatusText(u"failed"_s, u"Couldn’t read this file"_s, 10),
              u"Couldn’t read this file · Retry"_s);
    EXPECT_EQ(S::draftStatusText(u"ready"_s, {}, 0), QString());
    EXPECT_EQ(S::draftStatusText(u"ready"_s, {}, 1'500'000), u"1.5 MB"_s);
    EXPECT_EQ(S::draftAccessibilityText(true, u"a.png"_s, u"preparing"_s, {}),
              u"Photo a.png, uploading"_s);
    EXPECT_EQ(S::draftAccessibilityText(false, u"b.pdf"_s, u"failed"_s, u"Too big"_s),
              u"File b.pdf, Too big. Click to try again."_s);
    EXPECT_EQ(S::draftAccessibilityText(false, u"b.pdf"_s, u"ready"_s, {}), u"File b.pdf"_s);
}

TEST(ActThreadScreenTest, ReceivedPhotosDecodeAtTheirShownSizeAndNeverAsVectors)
{
    QImage big(1200, 800, QImage::Format_RGB32);
    big.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    const QImage shown = ActAttachmentImage::decode(png, 520);
    EXPECT_EQ(shown.size(), QSize(520, 346));

    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10'/></svg>";
    EXPECT_TRUE(ActAttachmentImage::decode(svg, 520).isNull());
    EXPECT_TRUE(ActAttachmentImage::decode("not a picture", 520).isNull());
}

namespace {

// A JPEG whose EXIF data says the camera was turned (orientation 6: the picture is stored
// lying on its side and shows upright after a quarter turn clockwise).
QByteArray jpegOf(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return jpeg;
}

// The JPEG with an EXIF orientation put in front of its first segment.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray entry
        = QByteArray("\x01\x12\0\x03\0\0\0\x01\0", 9) + char(orientation) + QByteArray(2, '\0');
    const QByteArray tiff = QByteArray("MM\0\x2A\0\0\0\x08", 8) + QByteArray("\0\x01", 2) + entry
        + QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray rotatedJpeg(QSize stored)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, stored.width() / 4, stored.height(), Qt::black);
    return withOrientation(jpegOf(image), 6);
}

} // namespace

TEST(ActThreadScreenTest, APhotoTakenTurnedGoesUpright)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"IMG_0042.JPG"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rotatedJpeg(QSize(400, 300)));
    file.close();

    const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->filename, u"IMG_0042.jpg"_s);
    EXPECT_EQ(upload->width, 300);
    EXPECT_EQ(upload->height, 400);
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG"));
    // The black band stored at the left edge shows at the top once upright.
    EXPECT_LT(qGray(sent.pixel(150, 20)), 60);
    EXPECT_GT(qGray(sent.pixel(150, 380)), 200);

    // A received photo is shown upright as well.
    EXPECT_EQ(ActAttachmentImage::decode(rotatedJpeg(QSize(400, 300)), 1000).size(),
              QSize(300, 400));
}

TEST(ActThreadScreenTest, EveryOrientationComesOutAsTheSystemReaderTurnsIt)
{
    // Four coloured quarters tell every turn and mirror apart; the picture is large enough to be
    // shrunk while it is decoded, so the turn is applied to the smaller picture.
    QImage stored(2400, 1600, QImage::Format_RGB32);
    QPainter painter(&stored);
    painter.fillRect(0, 0, 1200, 800, Qt::red);
    painter.fillRect(1200, 0, 1200, 800, Qt::green);
    painter.fillRect(0, 800, 1200, 800, Qt::blue);
    painter.fillRect(1200, 800, 1200, 800, Qt::yellow);
    painter.end();
    const QByteArray jpeg = jpegOf(stored);
    QTemporaryDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir.filePath(u"turned-%1.jpg"_s.arg(orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(withOrientation(jpeg, orientation));
        file.close();

        QImageReader reference(path);
        reference.setAutoTransform(true);
        const QImage expected = reference.read();
        ASSERT_FALSE(expected.isNull()) << orientation;

        const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
        ASSERT_TRUE(upload) << orientation;
        QImage sent;
        ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG")) << orientation;
        const QSize upright = expected.size().scaled(2048, 2048, Qt::KeepAspectRatio);
        ASSERT_EQ(sent.size(), upright) << orientation;
        EXPECT_EQ(QSize(*upload->width, *upload->height), upright) << orientation;
        for (const QPointF corner :
             { QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9) }) {
            const QColor want = expected.pixelColor(int(corner.x() * expected.width()),
                                                    int(corner.y() * expected.height()));
            const QColor got
                = sent.pixelColor(int(corner.x() * sent.width()), int(corner.y() * sent.height()));
            EXPECT_LT(std::abs(want.red() - got.red()) + std::abs(want.green() - got.green())
                          + std::abs(want.blue() - got.blue()),
                      60)
                << "orientation " << orientation << " at " << corner.x() << "," << corner.y();
        }
    }
}

TEST(ActThreadScreenTest, TransparentPartsOfAPhotoTurnWhiteSoDarkTextStaysReadable)
{
    QTemporaryDir dir;
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(20, 20, 40, 40, Qt::black);
    const QString path = dir.filePath(u"logo.png"_s);
    ASSERT_TRUE(image.save(path, "PNG"));
    const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
    ASSERT_TRUE(upload);
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG"));
    EXPECT_GT(qGray(sent.pixel(150, 50)), 240);
    EXPECT_LT(qGray(sent.pixel(40, 40)), 20);
}

TEST(ActThreadScreenTest, WebPPhotosArePreparedLikeAnyOther)
{
    // The bootstrap installs Qt's WebP plugin; without it users' WebP photos are refused.
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("webp"))
        << "Qt's WebP image plugin is missing (Debian: qt6-image-formats-plugins)";
    QTemporaryDir dir;
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(u"wide.webp"_s);
    ASSERT_TRUE(image.save(path, "WEBP"));
    EXPECT_TRUE(ActAttachmentFiles::isSupported(path));
    const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->filename, u"wide.jpg"_s);
    EXPECT_EQ(QSize(*upload->width, *upload->height), QSize(2048, 682));
}

namespace {

// A white picture with a black band down its left quarter, as a JPEG.
QByteArray bandedJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, size.width() / 4, size.height(), Qt::black);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

} // namespace

TEST(ActThreadScreenTest, LargePhotosComeDownToTheLongestSideUprightAndInProportion)
{
    QImage banded(2400, 1200, QImage::Format_RGB32);
    banded.fill(Qt::white);
    QPainter(&banded).fillRect(0, 0, 600, 1200, Qt::black);
    const QByteArray heic = encodeHeic(banded, 6);
    ASSERT_FALSE(heic.isEmpty()) << "libheif has no HEVC encoder here";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize sent;
        bool bandOnTop; // turned a quarter clockwise, else as stored (band at the left)
    };
    const Case cases[] = {
        { "camera.jpg", bandedJpeg(QSize(4000, 3000)), QSize(2048, 1536), false },
        { "turned.jpg", rotatedJpeg(QSize(2400, 1600)), QSize(1365, 2048), true },
        // Sides that are no multiple of 8 cannot be decoded at an exact fraction.
        { "odd.jpg", bandedJpeg(QSize(2050, 1001)), QSize(2048, 1000), false },
        { "IMG_0042.HEIC", heic, QSize(1024, 2048), true },
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(ActAttachmentFiles::isSupported(path)) << c.name;

        const std::optional<ActUpload> upload = ActAttachmentFiles::jpegUpload(path);
        ASSERT_TRUE(upload) << c.name;
        EXPECT_EQ(upload->filename, QFileInfo(path).completeBaseName() + u".jpg"_s);
        EXPECT_EQ(upload->mimeType, u"image/jpeg"_s);
        EXPECT_EQ(QSize(*upload->width, *upload->height), c.sent) << c.name;
        QImage sent;
        ASSERT_TRUE(sent.loadFromData(upload->data, "JPEG")) << c.name;
        ASSERT_EQ(sent.size(), c.sent) << c.name;
        const int w = sent.width();
        const int h = sent.height();
        const QPoint dark = c.bandOnTop ? QPoint(w / 2, h / 16) : QPoint(w / 16, h / 2);
        const QPoint light = c.bandOnTop ? QPoint(w / 2, h - h / 16) : QPoint(w - w / 16, h / 2);
        EXPECT_LT(qGray(sent.pixel(dark)), 60) << c.name;
        EXPECT_GT(qGray(sent.pixel(light)), 200) << c.name;
    }

    // A received HEIC photo is shown upright, decoded no larger than it is shown.
    const QImage shown = ActAttachmentImage::decode(heic, 512);
    ASSERT_EQ(shown.size(), QSize(256, 512));
    EXPECT_LT(qGray(shown.pixel(128, 20)), 60);
    EXPECT_GT(qGray(shown.pixel(128, 490)), 200);
}

// ---- Flow layout and reactions ----------------------------------------------------------------

TEST(ActThreadScreenTest, TheFlowLayoutWrapsAtTheAvailableWidth)
{
    constexpr qreal inf = std::numeric_limits<qreal>::infinity();
    struct Case
    {
        const char *tag;
        QList<QSizeF> sizes;
        qreal width;
        QList<QPointF> positions;
        QSizeF size;
    };
    const QSizeF chip(100, 38);
    const Case cases[] = {
        { "two and one",
          { chip, chip, chip },
          250,
          { { 0, 0 }, { 108, 0 }, { 0, 46 } },
          { 208, 84 } },
        { "no limit",
          { chip, chip, chip },
          inf,
          { { 0, 0 }, { 108, 0 }, { 216, 0 } },
          { 316, 38 } },
        { "tops aligned",
          { { 100, 20 }, chip, chip },
          220,
          { { 0, 0 }, { 108, 0 }, { 0, 46 } },
          { 208, 84 } },
        { "too wide stays whole",
          { { 300, 20 }, chip },
          250,
          { { 0, 0 }, { 0, 28 } },
          { 300, 66 } },
        { "ends on the edge", { chip, chip }, 208, { { 0, 0 }, { 108, 0 } }, { 208, 38 } },
        { "nothing", {}, 250, {}, { 0, 0 } },
    };
    for (const Case &c : cases) {
        const ActFlowLayout::Placement p = ActFlowLayout::place(c.sizes, c.width, 8);
        EXPECT_EQ(p.positions, c.positions) << c.tag;
        EXPECT_EQ(p.size, c.size) << c.tag;
    }
}

TEST(ActThreadScreenTest, EveryReactionIsOneGlyphOfTheColourEmojiFont)
{
    const QList<ActReactions::Category> &catalogue = ActReactions::catalogue();
    const QStringList titles { u"Frequently used"_s, u"Hearts"_s, u"Gestures"_s,
                               u"Celebration"_s,     u"Work"_s,   u"Symbols"_s };
    const int counts[] = { 16, 12, 16, 14, 16, 6 };
    ASSERT_EQ(catalogue.size(), 6);
    QStringList all = ActReactions::quickSet();
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue[i].title, titles[i]);
        EXPECT_EQ(catalogue[i].emoji.size(), counts[i]) << catalogue[i].title.toStdString();
        all += catalogue[i].emoji;
    }
    EXPECT_EQ(ActReactions::quickSet().size(), 6);

    const QString fontFile = u"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"_s;
    ASSERT_TRUE(QFile::exists(fontFile)) << "fonts-noto-color-emoji is missing";
    const QRawFont font(fontFile, 20);
    ASSERT_TRUE(font.isValid());
    for (const QString &emoji : all) {
        // One user-perceived character, and every code point but the joiners has a glyph.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, emoji);
        EXPECT_EQ(finder.toNextBoundary(), emoji.size()) << emoji.toStdString();
        for (char32_t c : emoji.toUcs4()) {
            if (c == 0xFE0F || c == 0x200D)
                continue;
            EXPECT_TRUE(font.supportsCharacter(c)) << emoji.toStdString();
        }
    }
    EXPECT_EQ(ActReactions::buttonName(u"👍"_s, true), u"Remove 👍"_s);
    EXPECT_EQ(ActReactions::buttonName(u"👍"_s, false), u"React 👍"_s);
}

} // namespace vesko::test
