#include "repeated_checklist.h"
#include "store_fixture.h"
#include "versioned_notes.h"

using namespace vesko;
using namespace vesko::test;

namespace {

using Fault = VersionedNotes::Fault;

const QString kMerged
    = QStringLiteral("This note was also edited on another device. Changes merged.");

// Our edit of a line they deleted: the line is back, and the user hears how many.
const QString kKeptOurs
    = QStringLiteral("This note was also edited on another device. Where you both changed the "
                     "same lines, your version was kept: the text (1 line they deleted is back).");

// The same, where nothing tells whether the line they deleted had reached the service.
const QString kMaybeKeptOurs
    = QStringLiteral("This note was also edited on another device. It is not known whether an "
                     "earlier save of yours arrived, so your version was kept: the text (1 line "
                     "they may have deleted is back).");

QString undecided(int lines)
{
    return QStringLiteral("This note was also edited on another device. It is not known whether "
                          "an earlier save of yours arrived, so both versions were kept where "
                          "that matters: the text (%1 to check).")
        .arg(lines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines));
}

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::none:
        return "no fault";
    case Fault::serverError:
        return "500";
    case Fault::dropBeforeApply:
        return "dropped before the service applied it";
    case Fault::dropAfterApply:
        return "dropped after the service applied it";
    case Fault::stallBeforeApply:
        return "no answer, not applied";
    case Fault::stallAfterApply:
        return "no answer, applied";
    case Fault::malformedAfterApply:
        return "malformed answer, applied";
    case Fault::delayedAnswer:
        return "late answer";
    case Fault::unauthorized:
        return "401";
    case Fault::refused:
        return "refused by the service";
    case Fault::heldAnswer:
        return "answer held back";
    case Fault::gatewayTimeout:
        return "a gateway's 504";
    }
    return "?";
}

QStringList linesOf(const QString &text)
{
    return text.split(u'\n');
}

// This computer and another device edit one note through the same service. This computer's save
// meets a fault; the other device saves meanwhile; this computer saves again.
class TwoDevicesTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        notes = std::make_unique<VersionedNotes>(service);
    }

    // Both devices go, and the service starts afresh, for the next case of a table.
    void startOver()
    {
        toasts.clear();
        there->teardown();
        there.reset();
        store->teardown();
        store.reset();
        notes = std::make_unique<VersionedNotes>(service);
    }

    void TearDown() override
    {
        if (there)
            there->teardown();
        there.reset();
        if (store)
            store->teardown();
        StoreTest::TearDown();
    }

    void startBoth(const QString &text)
    {
        notes->put(noteJson("a", "2026-03-01T10:00:00Z", "Plan", { { "content", text } }));
        makeStore();
        run(store->sync());
        VeskoUser other = user();
        other.id = QStringLiteral("u-1-other-device"); // a cache folder of its own
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        environment.calendar.timeZone = QTimeZone::utc();
        there = std::make_unique<WorkspaceStore>(
            other, QStringLiteral("token"), APIConfiguration { service.baseUrl() }, environment);
        QObject::connect(store.get(), &WorkspaceStore::toastChanged, [this] {
            if (store->toast())
                toasts.append(store->toast()->text);
        });
    }

    // The other device reads what the service holds and saves its text on it.
    void otherDeviceSaves(const QString &text)
    {
        run(there->sync());
        theirBase = there->noteById("a")->content.value_or(QString());
        there->updateNoteContent("a", text);
        ASSERT_TRUE(run(there->flushPendingSave()));
    }

    // Runs a task to its end. A request the service stalls on runs into its time-out: the
    // injected clock moves past it once the service has it, and only then.
    bool runThroughStalls(QCoro::Task<bool> task)
    {
        auto outcome = std::make_shared<std::pair<bool, bool>>(false, false);
        const auto runner = [](QCoro::Task<bool> task,
                               std::shared_ptr<std::pair<bool, bool>> outcome) -> QCoro::Task<> {
            const bool saved = co_await std::move(task);
            *outcome = { true, saved };
        };
        runner(std::move(task), outcome);
        const bool ended = waitUntil(
            [&] {
                if (stalled) {
                    stalled = false;
                    clock.advance(std::chrono::seconds(31));
                }
                return outcome->first;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(ended) << "the save never ended";
        return outcome->second;
    }

    bool stalled = false;
    std::unique_ptr<VersionedNotes> notes;
    std::unique_ptr<WorkspaceStore> there;
    QStringList toasts;
    QString theirBase;
};

struct Sequence
{
    const char *name;
    const char *start;
    const char *ours; // saved here while the fault hits
    QList<const char *> theirs; // saved on the other device, one after the other
    const char *oursNext; // typed here before the next save; null: nothing more
    QList<Fault> faults;
    // The feed read after a lost answer fails as well: nothing tells whether the write arrived.
    bool readFails;
    const char *kept;
    QString toast;
};

const QList<Fault> kRefusedOrNotApplied
    = { Fault::serverError, Fault::dropBeforeApply, Fault::stallBeforeApply };
const QList<Fault> kAppliedAnswerLost
    = { Fault::dropAfterApply, Fault::stallAfterApply, Fault::malformedAfterApply };
// The other device's text is made on the start text only where our first save did not take.
const QList<Fault> kNotTaken = kRefusedOrNotApplied + QList { Fault::none };
const QList<Fault> kEveryFault = kNotTaken + kAppliedAnswerLost;

} // namespace

// Every line either side added is in the result once and every line a side removed stays gone,
// as each side saw the note when it wrote, or the user was told what could not be kept or
// decided; and both this computer and the service hold the result.
TEST_F(TwoDevicesTest, NoLineIsLostOrDoubledWhateverBecameOfASave)
{
    const Sequence sequences[] = {
        // A save that never took effect is no base: what the user changed stays changed.
        { "a failed save that shortens a line",
          "Call Bob about budget\nBook the room",
          "Call Bob\nBook the room",
          { "Call Bob about budget\nBook the room for Friday" },
          nullptr,
          kRefusedOrNotApplied,
          false,
          "Call Bob\nBook the room for Friday",
          kMerged },
        { "a failed save that splits a line",
          "Agenda: budget and hiring\nBook the room",
          "Agenda: budget\nAgenda: hiring\nBook the room",
          { "Agenda: budget and hiring\nBook the room for Friday" },
          nullptr,
          kRefusedOrNotApplied,
          false,
          "Agenda: budget\nAgenda: hiring\nBook the room for Friday",
          kMerged },
        { "a failed save that adds a short line",
          "Budget review moved to May\nBook the room",
          "Budget review moved to May\nBudget\nBook the room",
          { "Budget review moved to May\nBook the room for Friday" },
          nullptr,
          kRefusedOrNotApplied,
          false,
          "Budget review moved to May\nBudget\nBook the room for Friday",
          kMerged },
        // A save that took effect is the base: the other device's change of its lines holds.
        { "a lost answer, then they edit our line",
          "Agenda",
          "Agenda\nCall Bob",
          { "Agenda\nCall Rob" },
          nullptr,
          kAppliedAnswerLost,
          false,
          "Agenda\nCall Rob",
          kMerged },
        { "a lost answer, then they delete our line",
          "Agenda",
          "Agenda\nCall Bob",
          { "Agenda" },
          nullptr,
          kAppliedAnswerLost,
          false,
          "Agenda",
          kMerged },
        { "a lost answer that removed a line, then they edit the next",
          "Draft line\nBudget approved",
          "Budget approved",
          { "Budget approved by Friday" },
          nullptr,
          kAppliedAnswerLost,
          false,
          "Budget approved by Friday",
          kMerged },
        { "a lost answer, they edit our line, we type on",
          "Agenda",
          "Agenda\nCall Bob",
          { "Agenda\nCall Rob" },
          "Agenda\nCall Bob\nSend notes",
          kAppliedAnswerLost,
          false,
          "Agenda\nCall Rob\nSend notes",
          kMerged },
        // Nothing tells whether the write arrived: both versions stay, and the user hears so.
        { "nothing proves the write, they edit our line",
          "Agenda",
          "Agenda\nCall Bob",
          { "Agenda\nCall Rob" },
          nullptr,
          { Fault::dropAfterApply },
          true,
          "Agenda\nCall Rob\nCall Bob",
          undecided(1) },
        { "nothing proves the write, they delete our line",
          "Agenda",
          "Agenda\nCall Bob",
          { "Agenda" },
          nullptr,
          { Fault::dropAfterApply },
          true,
          "Agenda\nCall Bob",
          undecided(1) },
        // They removed a line of our write, which we edited since: whether or not the write
        // arrived, our line stays, and the user hears that their removal may be undone.
        { "a lost answer, they delete our line, we edit it",
          "Agenda",
          "Agenda\nCall Bob about budget",
          { "Agenda" },
          "Agenda\nCall Bob",
          kAppliedAnswerLost,
          false,
          "Agenda\nCall Bob",
          kKeptOurs },
        { "nothing proves the write, they delete our line, we edit it",
          "Agenda",
          "Agenda\nCall Bob about budget",
          { "Agenda" },
          "Agenda\nCall Bob",
          { Fault::dropAfterApply, Fault::malformedAfterApply },
          true,
          "Agenda\nCall Bob",
          kMaybeKeptOurs },
        // Their removal of lines we did not touch holds beside our edit of a line they removed.
        { "they delete our edited line and its neighbour",
          "Agenda\nCall Bob about budget\nBook the room",
          "Agenda\nCall Bob\nBook the room",
          { "Agenda" },
          nullptr,
          kNotTaken,
          false,
          "Agenda\nCall Bob",
          kKeptOurs },
        { "nothing disproves the write, they edit twice",
          "Call Bob about budget\nBook the room",
          "Call Bob\nBook the room",
          { "Call Bob about budget\nBook the room for Friday",
            "Call Bob about budget\nBook the room for Friday at ten" },
          nullptr,
          { Fault::dropBeforeApply },
          true,
          "Call Bob\nCall Bob about budget\nBook the room for Friday at ten",
          undecided(2) },
        // Plain merges under every fault.
        { "lines both add in another order",
          "Actions",
          "Actions\n- [ ] Send deck\n- [ ] Book room",
          { "Actions\n- [ ] Book room\n- [ ] Send deck" },
          nullptr,
          kEveryFault,
          false,
          "Actions\n- [ ] Book room\n- [ ] Send deck",
          kMerged },
        { "a line moved here, edited there",
          "a\nb\nc",
          "c\na\nb",
          { "a\nB\nc" },
          nullptr,
          kNotTaken,
          false,
          "c\na\nB",
          kMerged },
        { "a line split here, its neighbour edited there",
          "one and two\nthree",
          "one\ntwo\nthree",
          { "one and two\nthree, theirs" },
          nullptr,
          kNotTaken,
          false,
          "one\ntwo\nthree, theirs",
          kMerged },
        { "a line deleted here, edited there",
          "a\nb\nc",
          "a\nc",
          { "a\nB\nc" },
          nullptr,
          kNotTaken,
          false,
          "a\nc",
          "This note was also edited on another device. Where you both changed the same lines, "
          "your version was kept: the text (1 of their lines not kept)." },
    };
    for (const Sequence &sequence : sequences) {
        for (const Fault fault : sequence.faults) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2")
                    .arg(QString::fromUtf8(sequence.name), QString::fromUtf8(faultName(fault)))
                    .toStdString());
            const QString start = QString::fromUtf8(sequence.start);
            startBoth(start);
            QString ours = QString::fromUtf8(sequence.ours);
            if (fault != Fault::none) {
                store->updateNoteContent("a", ours);
                notes->fault = [&](const RecordedRequest &request) {
                    const Fault chosen = request.method == "POST" ? fault
                        : sequence.readFails                      ? Fault::dropBeforeApply
                                                                  : Fault::none;
                    stalled = stalled || chosen == Fault::stallBeforeApply
                        || chosen == Fault::stallAfterApply;
                    return chosen;
                };
                EXPECT_FALSE(runThroughStalls(store->flushPendingSave()));
                notes->fault = {};
            }
            QString theirStart;
            for (const char *text : sequence.theirs) {
                otherDeviceSaves(QString::fromUtf8(text));
                if (theirStart.isNull())
                    theirStart = theirBase;
            }
            if (fault == Fault::none)
                store->updateNoteContent("a", ours); // made on the start text all the same
            if (sequence.oursNext) {
                ours = QString::fromUtf8(sequence.oursNext);
                store->updateNoteContent("a", ours);
            }

            EXPECT_TRUE(runThroughStalls(store->flushPendingSave()));

            const QString kept = QString::fromUtf8(sequence.kept);
            const QString onService = notes->note("a").value("content").toString();
            EXPECT_EQ(onService, kept);
            EXPECT_EQ(store->noteById("a")->content, kept);
            EXPECT_TRUE(store->pendingSaves().isEmpty());
            EXPECT_EQ(toasts.value(toasts.size() - 1), sequence.toast);

            // Silence about what was kept is only for merges that keep everything: a line a side
            // added is there once, unless the other removed it after seeing it; a line a side
            // removed is gone, unless the other added it.
            if (toasts.value(toasts.size() - 1) == kMerged) {
                const QStringList result = linesOf(onService);
                const QStringList was = linesOf(start);
                const QStringList mine = linesOf(ours);
                const QStringList sawThere = linesOf(theirStart);
                const QStringList made = linesOf(QString::fromUtf8(sequence.theirs.last()));
                const auto missingFrom = [](const QStringList &from, const QStringList &in) {
                    QStringList missing;
                    for (const QString &line : from) {
                        if (!in.contains(line))
                            missing.append(line);
                    }
                    return missing;
                };
                const QStringList addedHere = missingFrom(mine, was);
                const QStringList removedHere = missingFrom(was, mine);
                const QStringList addedThere = missingFrom(made, sawThere);
                const QStringList removedThere = missingFrom(sawThere, made);
                for (const QString &line : addedHere) {
                    if (!removedThere.contains(line)) {
                        EXPECT_EQ(result.count(line), 1) << "our line " << line.toStdString();
                    }
                }
                for (const QString &line : addedThere)
                    EXPECT_EQ(result.count(line), 1) << "their line " << line.toStdString();
                for (const QString &line : removedHere + removedThere) {
                    if (!addedThere.contains(line)
                        && !(addedHere.contains(line) && !removedThere.contains(line))) {
                        EXPECT_EQ(result.count(line), 0) << "removed " << line.toStdString();
                    }
                }
            }

            startOver();
        }
    }
}

// Every count a merge's toast gives is what the service's copy holds in the end: a line of theirs
// lost where it met our rewrite is counted though neither side deleted it, and a line they deleted
// is back only where ours holds it, not where a line of ours shares a common word with it.
TEST_F(TwoDevicesTest, EveryCountAToastGivesIsWhatTheResultHolds)
{
    const QString keptOurs = QStringLiteral("This note was also edited on another device. Where "
                                            "you both changed the same lines, your version was "
                                            "kept: the text");
    const struct
    {
        const char *name;
        const char *start;
        const char *ours;
        const char *theirs;
        const char *kept;
        QString toast;
    } cases[] = {
        { "a line they moved up into our rewrite", "Intro\nAgenda\nNotes\nX\nEnd",
          "Overview\nNotes\nX\nEnd", "Intro\nX\nAgenda\nNotes\nEnd", "Overview\nNotes\nEnd",
          keptOurs + " (1 of their lines not kept)." },
        { "a line they moved down into our rewrite", "Intro\nX\nAgenda\nNotes\nEnd",
          "Intro\nX\nAgenda\nSummary", "Intro\nAgenda\nNotes\nX\nEnd", "Intro\nAgenda\nSummary",
          keptOurs + " (1 of their lines not kept)." },
        { "lines they deleted, rewritten here into one sharing a word",
          "Call Ann about the venue\nBook the room\nPay the deposit\nEnd", "Check the weather\nEnd",
          "End", "Check the weather\nEnd", keptOurs + "." },
        { "a piece of a line they split, moved up beside our edit of it",
          "Agenda\nBudget\nVenue and catering and music",
          "Agenda\nBudget\nVenue and catering and music booked",
          "music\nAgenda\nBudget\nVenue and catering",
          "music\nAgenda\nBudget\nVenue and catering and music booked",
          keptOurs + " (1 of their lines not kept; 1 line to check)." },
        { "a piece of a line split off here and moved up, which they cut off",
          "Agenda\nBudget\nVenue and catering and music",
          "music\nAgenda\nBudget\nVenue and catering", "Agenda\nBudget\nVenue and catering",
          "music\nAgenda\nBudget\nVenue and catering", keptOurs + " (1 line to check)." },
        { "lines they deleted, one edited here, one rewritten",
          "Call Ann about the venue\nBook the room\nEnd",
          "Call Ann about the venue today\nCheck the weather\nEnd", "End",
          "Call Ann about the venue today\nCheck the weather\nEnd",
          keptOurs + " (1 line they deleted is back)." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startBoth(QString::fromUtf8(c.start));
        store->updateNoteContent("a", QString::fromUtf8(c.ours));
        otherDeviceSaves(QString::fromUtf8(c.theirs));

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("content").toString(), QString::fromUtf8(c.kept));
        EXPECT_EQ(toasts, QStringList { c.toast });
        startOver();
    }
}

// A line one device moved and the other edited, deleted or moved, through the service: the edit
// goes where the line went, the deletion holds there too, and where both moved it, this device's
// place holds and the user hears so. No line is doubled or brought back under "Changes merged.",
// and the service holds what this device shows.
TEST_F(TwoDevicesTest, AMovedLineIsFollowedNeverDoubledOrBroughtBack)
{
    const QString start = QStringLiteral("Agenda\nBook the room\nCall Bob about the venue\nSend "
                                         "the deck\nPrint the handouts\nEnd");
    const QString keptOurs = QStringLiteral("This note was also edited on another device. Where "
                                            "you both changed the same lines, your version was "
                                            "kept: the text.");
    const struct
    {
        const char *name;
        const char *ours;
        const char *theirs;
        const char *kept;
        QString toast;
    } cases[] = {
        { "they moved it down, we edited it in place",
          "Agenda\nBook the room\nCall Bob about the new venue\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the venue\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the new "
          "venue\nEnd",
          kMerged },
        { "they moved it to the top, we deleted it",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd", kMerged },
        { "they moved it to the top, we moved it to the end",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the venue",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the venue",
          keptOurs },
        { "we moved it up, they edited it",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nCall Bob about the new venue\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          kMerged },
        { "we moved it down, they deleted it",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the venue\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd", kMerged },
        { "they moved two lines up as a block, we ticked one",
          "Agenda\n- [ ] Book the room\n- [ ] Call Bob\n- [ ] Send the deck\n- [x] Print the "
          "handouts\nEnd",
          "Agenda\n- [ ] Send the deck\n- [ ] Print the handouts\n- [ ] Book the room\n- [ ] Call "
          "Bob\nEnd",
          "Agenda\n- [ ] Send the deck\n- [x] Print the handouts\n- [ ] Book the room\n- [ ] Call "
          "Bob\nEnd",
          kMerged },
    };
    const QString checklist = QStringLiteral("Agenda\n- [ ] Book the room\n- [ ] Call Bob\n- [ ] "
                                             "Send the deck\n- [ ] Print the handouts\nEnd");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString was = QString::fromUtf8(c.ours).contains(u'[') ? checklist : start;
        startBoth(was);
        store->updateNoteContent("a", QString::fromUtf8(c.ours));
        otherDeviceSaves(QString::fromUtf8(c.theirs));

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("content").toString(), QString::fromUtf8(c.kept));
        EXPECT_EQ(store->noteById("a")->content, QString::fromUtf8(c.kept));
        EXPECT_EQ(toasts, QStringList { c.toast });
        startOver();
    }
}

// A long note of one template repeated, edited on both devices in different sections: both edits
// are on the service, and nothing is told but that changes were merged.
TEST_F(TwoDevicesTest, ALongNoteOfOneTemplateRepeatedKeepsBothDevicesEdits)
{
    const QStringList start = RepeatedChecklist::lines();
    const auto ticked = [&](QStringList lines, int room, int index) {
        const int at = RepeatedChecklist::item(room, index);
        lines[at].replace(QStringLiteral("- [ ]"), QStringLiteral("- [x]"));
        return lines;
    };
    QStringList ours = start;
    ours[0] = QStringLiteral("# Move-out checklist, flat 4");
    ours.append(QStringLiteral("Keys returned on Friday"));
    startBoth(start.join(u'\n'));
    store->updateNoteContent("a", ours.join(u'\n'));
    otherDeviceSaves(ticked(start, 2, 150).join(u'\n'));

    EXPECT_TRUE(run(store->flushPendingSave()));

    const QString both = ticked(ours, 2, 150).join(u'\n');
    EXPECT_EQ(notes->note("a").value("content").toString(), both);
    EXPECT_EQ(store->noteById("a")->content, both);
    EXPECT_EQ(toasts, QStringList { kMerged });
}
