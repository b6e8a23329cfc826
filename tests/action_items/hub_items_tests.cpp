#include "action_items/action_items_hub_model.h"
#include "action_items/action_items_look.h"
#include "hub_test_support.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace vesko;
using namespace vesko::test;

namespace {

using Hub = ActionItemsHubModel;

QStringList textsOf(const QList<EnrichedActionItem> &items)
{
    QStringList texts;
    for (const EnrichedActionItem &item : items)
        texts.append(item.text);
    return texts;
}

} // namespace

TEST(HubItems, EnrichesEveryItemOfEveryNoteInTheirOrder)
{
    Note first = hubNote("n 1/2", "2026-03-04T10:00:00Z",
                         { hubItem("a", "- [ ] Send the deck", "  Priya "),
                           hubItem("b", "- [ ] ", "Priya"), // only a marker: left out
                           hubItem("c", "Book the room", std::nullopt, true) },
                         "");
    first.speakers = { Speaker { "s1", "Priya", std::nullopt }, Speaker { "s2", "You", true } };
    first.durationSeconds = 1460;
    Note second = hubNote(
        "n2", "2026-03-03T09:00:00Z",
        { hubItem("d", "Plan the offsite", "You", false, ActionItem::Status::inProgress) });
    second.audioUrl = QStringLiteral("https://cdn.example.com/n2.m4a");

    const QList<EnrichedActionItem> items = Hub::enrichedItems({ first, second });

    ASSERT_EQ(textsOf(items),
              (QStringList { "Send the deck", "Book the room", "Plan the offsite" }));
    const EnrichedActionItem &deck = items.at(0);
    EXPECT_EQ(deck.id(), QString("n 1/2") + QChar(0x1F) + "a");
    EXPECT_EQ(deck.noteTitle, "Untitled recording");
    EXPECT_EQ(deck.item.text, "- [ ] Send the deck")
        << "the item itself stays as the note holds it";
    EXPECT_EQ(deck.assignee(), QString("Priya"));
    EXPECT_EQ(deck.noteSpeakers, (QStringList { "Priya", "You" }));
    EXPECT_EQ(deck.noteDuration, 1460);
    // The fallback address is one path segment whatever the id holds.
    EXPECT_EQ(deck.noteAudioPath, "/api/notes/n%201%2F2/audio");
    EXPECT_EQ(items.at(1).computedStatus, ActionItem::Status::done);
    EXPECT_EQ(items.at(2).computedStatus, ActionItem::Status::inProgress);
    EXPECT_EQ(items.at(2).noteAudioPath, "https://cdn.example.com/n2.m4a");
    EXPECT_EQ(Hub::meetingCount(items), 2);
    EXPECT_EQ(Hub::openCount(items), 2);
    EXPECT_EQ(Hub::subtitle(items), "2 open · 2 meetings");
    EXPECT_EQ(Hub::subtitle({}), "Follow-ups from your meetings, in one place.");
    EXPECT_EQ(Hub::subtitle({ items.at(1) }), "0 open · 1 meeting");
}

TEST(HubItems, AnUntitledNoteIsNamedEmptyInTheSnippet)
{
    Note untitled = hubNote("n", "2026-03-04T10:00:00Z", { hubItem("i", "Anything") }, "");
    EXPECT_EQ(Hub::enrichedItems({ untitled }).at(0).snippet, "From meeting discussion: \"\"");
}

TEST(HubItems, SearchAndAssigneeFilterNarrowTheItems)
{
    const QList<EnrichedActionItem> items = {
        enriched("n1", "1", "Send the deck", "priya"),
        enriched("n1", "2", "Book flights", "  You  "),
        enriched("n2", "3", "Call the vendor", "ME", "Priya's 1:1"),
        enriched("n4", "4", "Write notes", "you"),
        enriched("n3", "5", "Review budget", "   "),
        enriched("n3", "6", "Order lunch"),
        enriched("n3", "7", "Ship it", "PRIYA"),
        enriched("n3", "8", "Me and you plan", "Me and you"),
    };
    using F = ActionItemAssigneeFilter;
    struct Case
    {
        const char *name;
        QString query;
        F filter;
        QStringList expected;
    };
    const Case cases[] = {
        { "everything", "", F::all(), textsOf(items) },
        { "a name in capitals with blanks finds owner and title",
          "  PRIYA \n",
          F::all(),
          { "Send the deck", "Call the vendor", "Ship it" } },
        { "only blanks search nothing", "   ", F::all(), textsOf(items) },
        { "the user, in any case and blanks",
          "",
          F::me(),
          { "Book flights", "Call the vendor", "Write notes" } },
        { "nobody: no label or only blanks",
          "",
          F::unassigned(),
          { "Review budget", "Order lunch" } },
        { "a person in any capitalisation",
          "",
          F::person("Priya"),
          { "Send the deck", "Ship it" } },
        { "both tests", "ship", F::person("priya"), { "Ship it" } },
        { "a person nobody is", "", F::person("Nobody"), {} },
    };
    Hub model;
    for (const Case &c : cases) {
        EXPECT_EQ(textsOf(Hub::filterItems(items, c.query, c.filter)), c.expected) << c.name;
    }

    // The model's own list agrees with the pure filter.
    QList<Note> notes;
    for (const EnrichedActionItem &item : items) {
        if (notes.isEmpty() || notes.last().id != item.noteId)
            notes.append(hubNote(item.noteId, item.noteDate, {}, item.noteTitle));
        notes.last().actionItems.append(item.item);
    }
    model.refresh(notes);
    for (const Case &c : cases) {
        model.setSearchQuery(c.query);
        model.setAssigneeFilter(c.filter);
        EXPECT_EQ(textsOf(model.visibleItems()), c.expected) << c.name;
    }
}

TEST(HubItems, OtherAssigneesAndPickerNames)
{
    // Sorted as the user's language sorts: here English, whatever the test machine's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<EnrichedActionItem> items = {
        enriched("n1", "1", "a", "  Zoë "), enriched("n1", "2", "b", "alex"),
        enriched("n1", "3", "c", "Alex"),   enriched("n1", "4", "d", "YOU"),
        enriched("n1", "5", "e", " me"),    enriched("n1", "6", "f", "Zoë"),
        enriched("n1", "7", "g", "Ben"),    enriched("n1", "8", "h"),
    };
    const QStringList others = Hub::otherAssignees(items);
    EXPECT_EQ(others.size(), 4) << others.join(", ").toStdString();
    EXPECT_TRUE(others.contains("alex") && others.contains("Alex"));
    EXPECT_EQ(others.indexOf("Ben"), 2);
    EXPECT_EQ(others.last(), "Zoë");
    EXPECT_TRUE(Hub::otherAssignees({ enriched("n", "1", "a", "you") }).isEmpty());
    QLocale::setDefault(before);

    EnrichedActionItem owned = enriched("n1", "1", "a", " You ");
    owned.noteSpeakers = { "Alex", "You", "", "Alex" };
    EXPECT_EQ(owned.assigneeOptions(), (QStringList { "You", "Alex" }));
    EnrichedActionItem other = enriched("n1", "1", "a", "Dana");
    other.noteSpeakers = { "Alex" };
    EXPECT_EQ(other.assigneeOptions(), (QStringList { "You", "Alex", "Dana" }));
}

TEST(HubItems, ARefreshWithTheSameNotesPublishesNothing)
{
    Hub model;
    QSignalSpy changed(&model, &Hub::itemsChanged);
    const QList<Note> notes
        = { hubNote("n1", "2026-03-04T10:00:00Z", { hubItem("a", "Send the deck") }) };
    model.refresh(notes);
    model.refresh(notes);
    EXPECT_EQ(changed.count(), 1);
    QList<Note> edited = notes;
    edited[0].actionItems[0].ownerLabel = QStringLiteral("Priya");
    model.refresh(edited);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model.itemByKey(model.items().at(0).id())->assignee(), QString("Priya"));
}

TEST(AssigneeAvatar, ColourIndexWrapsIn32BitsAndTakesTheMagnitude)
{
    struct Case
    {
        QString name;
        int index;
    };
    // "Speaker 10" runs below zero: its magnitude gives 5 where its unsigned bits would give 6.
    const Case cases[] = { { "abc", 6 },       { "Speaker 1", 6 }, { "Speaker 10", 5 },
                           { "Speaker 2", 0 }, { "", 0 },          { "Jonas Weber", -1 } };
    for (const Case &c : cases) {
        const int index = AssigneeAvatar::colorIndex(c.name);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, AssigneeAvatar::kPaletteCount);
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index) << c.name.toStdString();
        }
    }
    EXPECT_EQ(AssigneeAvatar::initial("  speaker 2 "), "S");
    EXPECT_EQ(AssigneeAvatar::initial("👍🏽 team"), "👍🏽");
    EXPECT_EQ(AssigneeAvatar::initial("   "), "");
    ActionItemsLook look;
    for (const char *user : { "You", "you", "  ME ", "me" })
        EXPECT_TRUE(look.isUser(user)) << user;
    EXPECT_FALSE(look.isUser("Me and you"));
}

TEST(HubLook, DockTimesAndEqualizer)
{
    EXPECT_EQ(dockElapsedLabel(65), "1:05");
    EXPECT_EQ(dockElapsedLabel(-3), "0:00");
    EXPECT_EQ(dockElapsedLabel(std::nan("")), "0:00");
    EXPECT_EQ(dockElapsedLabel(3725), "1:02:05");
    EXPECT_EQ(dockTotalLabel(0), "–:––");
    EXPECT_EQ(dockTotalLabel(90), "1:30");
    EXPECT_EQ(dockTotalLabel(INFINITY), "0:00");
    // Each bar rises from its floor at the start of its period, peaks halfway and falls back.
    EXPECT_NEAR(equalizerLevel(0, 0), 0, 1e-6);
    EXPECT_NEAR(equalizerLevel(0.45, 0), 1, 1e-6);
    EXPECT_NEAR(equalizerLevel(0.225, 0), 0.5, 1e-3);
    EXPECT_NEAR(equalizerLevel(0.3, 1), 0, 1e-6) << "the second bar is 0.3 s behind";
    EXPECT_NEAR(equalizerLevel(0.1, 1), equalizerLevel(0.7, 0), 1e-9) << "wraps below zero";
}

TEST(HubKeys, ShortcutsOfTheHub)
{
    using K = Hub::KeyAction;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool editing;
        bool overlay;
        K expected;
    };
    const Case cases[] = {
        { "slash focuses the search", Qt::Key_Slash, {}, false, false, K::focusSearch },
        { "slash with shift too", Qt::Key_Slash, shift, false, false, K::focusSearch },
        { "slash is typed into a field", Qt::Key_Slash, {}, true, false, K::none },
        { "ctrl-slash is not the hub's", Qt::Key_Slash, ctrl, false, false, K::none },
        { "alt-slash neither", Qt::Key_Slash, alt, false, false, K::none },
        { "ctrl-z undoes", Qt::Key_Z, ctrl, false, false, K::undo },
        { "ctrl-shift-z redoes", Qt::Key_Z, ctrl | shift, false, false, K::redo },
        { "ctrl-y redoes", Qt::Key_Y, ctrl, false, false, K::redo },
        { "ctrl-shift-y redoes", Qt::Key_Y, ctrl | shift, false, false, K::redo },
        { "a field keeps its own undo", Qt::Key_Z, ctrl, true, false, K::none },
        { "alt-ctrl-z is not the hub's", Qt::Key_Z, ctrl | alt, false, false, K::none },
        { "plain z is typing", Qt::Key_Z, {}, false, false, K::none },
        { "ctrl-a is not the hub's", Qt::Key_A, ctrl, false, false, K::none },
        { "an overlay stops undo", Qt::Key_Z, ctrl, false, true, K::none },
        { "an overlay stops the slash", Qt::Key_Slash, {}, false, true, K::none },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Hub::keyAction(c.key, c.modifiers, c.editing, c.overlay), c.expected) << c.name;
}
