// Changes made from the hub reach the service through the real store, against the loopback fake
// of the service with versioned notes.

#include "action_items/action_items_hub_model.h"
#include "hub_test_support.h"
#include "store/store_fixture.h"
#include "store/versioned_notes.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace vesko;
using namespace vesko::test;
using namespace std::chrono_literals;

namespace {

using Hub = ActionItemsHubModel;

QJsonObject itemJson(const QString &id, const QString &text, const QJsonObject &more = {})
{
    QJsonObject item { { "id", id }, { "text", text }, { "done", false } };
    for (auto it = more.begin(); it != more.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

class HubChangesTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        notes = std::make_unique<VersionedNotes>(service);
        notes->answerDelay = 200ms;
        notes->put(noteJson(
            "a", "2026-03-01T10:00:00Z", "Planning",
            { { "content", "## Action Items\n- [ ] Send the deck\n- [ ] Book the room" },
              { "actionItems",
                QJsonArray { itemJson("i1", "Send the deck", { { "ownerLabel", "  Priya " } }),
                             itemJson("i2", "Book the room"),
                             itemJson("i3", "Draft the plan", { { "status", "in_progress" } }),
                             itemJson("i4", "Close the loop", { { "status", "done" } }) } } }));
        notes->put(noteJson("b", "2026-03-02T10:00:00Z", "Retro",
                            { { "actionItems", QJsonArray { itemJson("j1", "Fix the build") } } }));
        makeStore();
        run(store->sync());
        hub.setClock(&clock);
        hub.refresh(store->notes());
        QObject::connect(store.get(), &WorkspaceStore::notesChanged,
                         [this] { hub.refresh(store->notes()); });
    }

    void TearDown() override
    {
        hub.commitPendingChanges();
        StoreTest::TearDown();
    }

    const EnrichedActionItem &item(const QString &noteId, const QString &itemId)
    {
        const EnrichedActionItem *found = hub.itemByKey(EnrichedActionItem::keyOf(noteId, itemId));
        EXPECT_TRUE(found) << itemId.toStdString();
        return *found;
    }

    // The item as the service keeps it.
    QJsonObject served(const QString &noteId, const QString &itemId) const
    {
        for (const QJsonValue &value : notes->note(noteId).value("actionItems").toArray()) {
            if (value.toObject().value("id").toString() == itemId)
                return value.toObject();
        }
        return {};
    }

    bool settled() const
    {
        return store->pendingSaves().isEmpty() && store->inFlightSaves().isEmpty();
    }

    QString toast() const { return hub.toast() ? hub.toast()->message : QString(); }

    std::unique_ptr<VersionedNotes> notes;
    Hub hub;
};

} // namespace

TEST_F(HubChangesTest, AToggleSettlesThenIsWrittenAndAnnounced)
{
    hub.toggle(item("a", "i2"), store.get());
    hub.toggle(item("a", "i2"), store.get()); // a second click while it settles is ignored

    EXPECT_TRUE(hub.isDone(item("a", "i2")));
    EXPECT_TRUE(hub.isPending(item("a", "i2")));
    clock.advance(339ms);
    EXPECT_TRUE(hub.undoStack().isEmpty());
    EXPECT_TRUE(store->pendingSaves().isEmpty());

    clock.advance(1ms);
    EXPECT_FALSE(hub.isPending(item("a", "i2")));
    EXPECT_EQ(hub.undoStack().size(), 1);
    EXPECT_EQ(toast(), "Marked done");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(served("a", "i2").value("done").toBool());
    EXPECT_EQ(served("a", "i2").value("status"), "done");
    EXPECT_TRUE(notes->note("a").value("content").toString().contains("- [x] Book the room"));
    EXPECT_EQ(notes->saves(), 1);
    EXPECT_TRUE(item("a", "i2").item.done) << "the stored state came back to the hub";
}

TEST_F(HubChangesTest, ToggleUndoAndRedoRestoreStatusAndDoneFlag)
{
    struct Case
    {
        const char *itemId;
        const char *label;
        bool doneAfter;
        const char *statusAfter;
        bool doneBefore;
        const char *statusBefore;
    };
    // A started item goes back to in progress; an item done by status alone is reopened, and
    // its undo marks it done by flag and status.
    for (const Case &c : { Case { "i3", "Marked done", true, "done", false, "in_progress" },
                           Case { "i4", "Reopened", false, "todo", true, "done" } }) {
        EXPECT_EQ(hub.isDone(item("a", c.itemId)), !c.doneAfter) << c.itemId;
        hub.toggle(item("a", c.itemId), store.get());
        clock.advance(Hub::kToggleSettle);
        EXPECT_EQ(toast(), c.label);
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        EXPECT_EQ(served("a", c.itemId).value("done").toBool(), c.doneAfter);
        EXPECT_EQ(served("a", c.itemId).value("status"), c.statusAfter);

        hub.undo(store.get());
        EXPECT_EQ(toast(), QString("Undone — ") + QString(c.label).toLower());
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        EXPECT_EQ(served("a", c.itemId).value("done").toBool(), c.doneBefore) << c.itemId;
        EXPECT_EQ(served("a", c.itemId).value("status"), c.statusBefore) << c.itemId;

        hub.redo(store.get());
        EXPECT_EQ(toast(), c.label);
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        EXPECT_EQ(served("a", c.itemId).value("status"), c.statusAfter) << c.itemId;
    }
}

TEST_F(HubChangesTest, AssigningRecordsOnlyRealChangesAndUndoRestoresTheLabelExactly)
{
    hub.setOpenAssigneeMenu(item("a", "i1").id());
    hub.assign(item("a", "i1"), QStringLiteral("Priya"), store.get());
    EXPECT_FALSE(hub.openAssigneeMenu().has_value()) << "the picker closes whatever follows";
    hub.assign(item("a", "i2"), std::nullopt, store.get());
    EXPECT_TRUE(hub.undoStack().isEmpty());
    EXPECT_FALSE(hub.toast().has_value());

    hub.assign(item("a", "i1"), QStringLiteral("Dana"), store.get());
    EXPECT_EQ(toast(), "Assigned to Dana");
    hub.assign(item("a", "i2"), QStringLiteral("You"), store.get());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(served("a", "i1").value("ownerLabel"), "Dana");
    EXPECT_EQ(served("a", "i2").value("ownerLabel"), "You");

    hub.undo(store.get());
    EXPECT_EQ(toast(), "Undone — assigned to you");
    hub.undo(store.get());
    EXPECT_EQ(toast(), "Undone — assigned to dana");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(served("a", "i1").value("ownerLabel"), "  Priya ") << "blanks and all";
    EXPECT_TRUE(served("a", "i2").value("ownerLabel").isNull());

    hub.unassignItem(item("a", "i1").id(), store.get());
    EXPECT_EQ(toast(), "Unassigned");
    EXPECT_EQ(hub.undoStack().constLast().before.ownerLabel,
              std::optional<std::optional<QString>>(QStringLiteral("  Priya ")));
}

TEST_F(HubChangesTest, HistoryKeepsFiftyChangesAndANewChangeEndsRedo)
{
    for (int i = 0; i < 51; ++i)
        hub.assign(item("b", "j1"), QStringLiteral("Person %1").arg(i), store.get());
    EXPECT_EQ(hub.undoStack().size(), 50);
    for (int i = 0; i < 50; ++i)
        hub.undo(store.get());
    EXPECT_EQ(toast(), "Undone — assigned to person 1");
    hub.undo(store.get());
    EXPECT_EQ(toast(), "Nothing to undo");
    EXPECT_FALSE(hub.toast()->action.has_value());

    hub.redo(store.get());
    EXPECT_EQ(toast(), "Assigned to Person 1");
    hub.assign(item("b", "j1"), QStringLiteral("Someone new"), store.get());
    hub.redo(store.get());
    EXPECT_EQ(toast(), "Nothing to redo");
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 20s));
    EXPECT_EQ(served("b", "j1").value("ownerLabel"), "Someone new");
}

TEST_F(HubChangesTest, EachToastLivesItsOwnFiveSeconds)
{
    hub.showToast("First", Hub::UndoToast::Action::undo);
    const QUuid first = hub.toast()->id;
    clock.advance(3s);
    hub.showToast("Second", Hub::UndoToast::Action::undo);
    EXPECT_NE(hub.toast()->id, first);
    clock.advance(3s);
    EXPECT_EQ(toast(), "Second");
    clock.advance(2s);
    EXPECT_FALSE(hub.toast().has_value());
}

TEST_F(HubChangesTest, LeavingTheHubWhileAToggleSettlesStillWritesIt)
{
    // The row showed the tick at once; leaving the hub a moment later must not take it back.
    hub.toggle(item("a", "i2"), store.get());
    clock.advance(100ms);
    hub.commitPendingChanges();
    EXPECT_TRUE(hub.pendingToggles().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(served("a", "i2").value("done").toBool());

    // So does a hub whose model goes away with a toggle still settling.
    auto gone = std::make_unique<Hub>();
    gone->setClock(&clock);
    gone->refresh(store->notes());
    gone->toggle(*gone->itemByKey(EnrichedActionItem::keyOf("b", "j1")), store.get());
    gone.reset();
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(served("b", "j1").value("done").toBool());
}

TEST_F(HubChangesTest, UndoOfANoteGoneElsewhereStillReadsAsDone)
{
    hub.assign(item("b", "j1"), QStringLiteral("Dana"), store.get());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    store->merge({}, { "b" }, false);
    const QList<Note> before = store->notes();

    hub.undo(store.get());

    EXPECT_EQ(toast(), "Undone — assigned to dana");
    EXPECT_EQ(store->notes(), before);
    EXPECT_EQ(hub.redoStack().size(), 1);
}

TEST_F(HubChangesTest, AFailedSaveStaysPendingUntilARetrySucceeds)
{
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::serverError
                                        : VersionedNotes::Fault::none;
    };
    hub.toggle(item("a", "i1"), store.get());
    clock.advance(Hub::kToggleSettle);
    ASSERT_TRUE(waitUntil([&] { return store->inFlightSaves().isEmpty() && notes->faults() > 0; }));
    EXPECT_TRUE(store->pendingSave("a").has_value()) << "the change is kept until a save lands";
    EXPECT_FALSE(served("a", "i1").value("done").toBool());

    notes->fault = {};
    run(store->sync()); // the next pass sends it again

    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(served("a", "i1").value("done").toBool());
    EXPECT_TRUE(item("a", "i1").item.done);
}

TEST_F(HubChangesTest, TwoQuickChangesToOneNoteAreSavedOneAfterTheOther)
{
    notes->fault = [](const RecordedRequest &) { return VersionedNotes::Fault::delayedAnswer; };
    hub.toggle(item("a", "i1"), store.get());
    clock.advance(Hub::kToggleSettle);
    hub.assign(item("a", "i2"), QStringLiteral("Dana"), store.get());

    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10s));
    EXPECT_EQ(notes->conflicts(), 0) << "the second save waited for the first";
    EXPECT_TRUE(served("a", "i1").value("done").toBool());
    EXPECT_EQ(served("a", "i2").value("ownerLabel"), "Dana");
}

TEST_F(HubChangesTest, TickingOneOfSeveralItemsOfOneTextTicksItsOwnLine)
{
    // Items of one text keep the order of their task lines, whether in one list or in several.
    const QString oneList = "## Action Items\n- [ ] Call Ann\n- [ ] Book the room\n- [ ] Call Ann";
    const QString mixed = "- [x] Call Ann\n- [ ] Call Ann\n- [x] Call Ann";
    const QString twoLists = "## Monday\n- [x] Call Ann\n- [ ] Book the room\n\n"
                             "## Friday\n* [ ] call ann\n- [ ] Call Ann  ";
    using Items = QList<std::pair<QString, bool>>; // text and done, one per task line
    const Items threeOpen { { "Call Ann", false },
                            { "Book the room", false },
                            { "Call Ann", false } };
    const Items ticked { { "Call Ann", true }, { "Call Ann", false }, { "Call Ann", true } };
    const Items spread { { "Call Ann", true },
                         { "Book the room", false },
                         { "Call Ann", false },
                         { "Call Ann", false } };
    struct Case
    {
        QString content;
        Items items;
        int item;
        bool tick;
        QString served;
    };
    const QList<Case> cases = {
        { oneList, threeOpen, 2, true,
          "## Action Items\n- [ ] Call Ann\n- [ ] Book the room\n- [x] Call Ann" },
        { oneList, threeOpen, 0, true,
          "## Action Items\n- [x] Call Ann\n- [ ] Book the room\n- [ ] Call Ann" },
        { mixed, ticked, 1, true, "- [x] Call Ann\n- [x] Call Ann\n- [x] Call Ann" },
        { mixed, ticked, 2, false, "- [x] Call Ann\n- [ ] Call Ann\n- [ ] Call Ann" },
        { mixed, ticked, 0, false, "- [ ] Call Ann\n- [ ] Call Ann\n- [x] Call Ann" },
        { twoLists, spread, 2, true,
          "## Monday\n- [x] Call Ann\n- [ ] Book the room\n\n"
          "## Friday\n* [x] call ann\n- [ ] Call Ann  " },
        { twoLists, spread, 3, true,
          "## Monday\n- [x] Call Ann\n- [ ] Book the room\n\n"
          "## Friday\n* [ ] call ann\n- [x] Call Ann  " },
        { twoLists, spread, 0, false,
          "## Monday\n- [ ] Call Ann\n- [ ] Book the room\n\n"
          "## Friday\n* [ ] call ann\n- [ ] Call Ann  " },
    };
    for (qsizetype n = 0; n < cases.size(); ++n) {
        const Case &c = cases.at(n);
        QJsonArray items;
        for (qsizetype i = 0; i < c.items.size(); ++i) {
            const auto &[text, done] = c.items.at(i);
            items.append(itemJson(QString("t%1").arg(i), text,
                                  { { "done", done }, { "status", done ? "done" : "todo" } }));
        }
        notes->put(noteJson(QString("dup-%1").arg(n), "2026-03-05T10:00:00Z", "Calls",
                            { { "content", c.content }, { "actionItems", items } }));
    }
    run(store->sync());

    for (qsizetype n = 0; n < cases.size(); ++n) {
        const Case &c = cases.at(n);
        const QString noteId = QString("dup-%1").arg(n);
        const EnrichedActionItem &chosen = item(noteId, QString("t%1").arg(c.item));
        ASSERT_EQ(hub.isDone(chosen), !c.tick) << "case " << n;
        hub.toggle(chosen, store.get());
        clock.advance(Hub::kToggleSettle);
        ASSERT_TRUE(waitUntil([&] { return settled(); })) << "case " << n;
        EXPECT_EQ(notes->note(noteId).value("content").toString(), c.served) << "case " << n;
    }
}
