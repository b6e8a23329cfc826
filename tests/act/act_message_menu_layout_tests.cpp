#include "act/act_bubble_registry.h"
#include "act/act_message_menu_layout.h"
#include "act_thread_fixtures.h"

#include <gtest/gtest.h>

namespace vesko::test {

using namespace Qt::StringLiterals;
using namespace thread_fixtures;
namespace S = ActMessageMenuLayout;

TEST(ActMessageMenuLayout, TheMenuActionsOfEachKindOfMessage)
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

TEST(ActMessageMenuLayout, WhereTheMenuGoes)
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

TEST(ActBubbleRegistry, TheBubbleUnderAPoint)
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

} // namespace vesko::test
