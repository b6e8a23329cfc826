// Which way an edit of the editor page goes: taken on the store's text as it stands, refused when
// that moved on while the page still holds the document, merged from the text it was made on when
// the page cannot send it again; and what a merge could not keep reaches the user through the
// store.
#include "notes/editor_bridge.h"
#include "notes/editor_revisions.h"
#include "notes_test_support.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vesko {
namespace {

using Verdict = EditorRevisions::Verdict;
using Agreed = EditorRevisions::Agreed;

// Revision 0: "A"; 1: the page's "AB", taken; 2: the store moved to "M".
EditorRevisions history()
{
    EditorRevisions revisions(QStringLiteral("A"), QStringLiteral("A"));
    revisions.accept({ 0, QStringLiteral("AB") }, QStringLiteral("AB"));
    revisions.advance(QStringLiteral("M"), QStringLiteral("M"));
    return revisions;
}

TEST(EditorRevisions, EachChangeGoesOneWay)
{
    const struct
    {
        const char *name;
        EditorRevisions::Change change;
        bool pageHoldsIt;
        std::optional<QString> storeNow;
        Verdict verdict;
        Agreed base;
        bool baseKnown;
    } cases[] = {
        { "on the text agreed last", { 2, "M!" }, true, "M", Verdict::accept, {}, true },
        { "the store moved unseen", { 2, "M!" }, true, "X", Verdict::reject, {}, true },
        { "made before the store moved", { 1, "AB!" }, true, "M", Verdict::reject, {}, true },
        { "the last word on it",
          { 1, "AB!", true },
          true,
          "M",
          Verdict::merge,
          { "AB", "AB" },
          true },
        { "the last word, holding one taken",
          { 0, "AB!", true, true },
          true,
          "M",
          Verdict::merge,
          { "AB", "AB" },
          true },
        { "the last word, holding none taken",
          { 2, "M!", true, true },
          true,
          "M",
          Verdict::merge,
          { "M", "M" },
          true },
        { "a document the page left", { 2, "M!" }, false, "M", Verdict::merge, { "M", "M" }, true },
        { "a revision never given",
          { 7, "?", true },
          true,
          "M",
          Verdict::merge,
          { "M", "M" },
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorRevisions::Decision decision
            = history().decide(c.change, c.pageHoldsIt, c.storeNow);
        EXPECT_EQ(decision.verdict, c.verdict);
        if (c.verdict == Verdict::merge) {
            EXPECT_EQ(decision.base, c.base);
            EXPECT_EQ(decision.baseKnown, c.baseKnown);
        }
    }
}

TEST(EditorRevisions, AMergeKeepsBothSidesAndWritesAsItIsWhereTheStoreStayed)
{
    const struct
    {
        const char *name;
        Agreed base;
        QString markdown;
        std::optional<QString> storeNow;
        QString expected;
    } cases[] = {
        { "the store stayed", { "a\nb", "a\nb" }, "a\nb!", "a\nb", "a\nb!" },
        { "no such note any more", { "a\nb", "a\nb" }, "a\nb!", std::nullopt, "a\nb!" },
        { "another line changed", { "a\nb\nc", "a\nb\nc" }, "a\nb!\nc", "a0\nb\nc", "a0\nb!\nc" },
        { "a line added on each side", { "a\nc", "a\nc" }, "a\nb\nc", "a\nc\nd", "a\nb\nc\nd" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorRevisions::merged(c.base, c.markdown, c.storeNow).text, c.expected);
    }
}

// What the page and the store agreed on before a change arrives: `text` at revision 0, which the
// store holds as `storeForm` when that is not empty (a note's text left empty reads back as its
// summary); and, when `mergedFinal` is not empty, a last word on that revision already merged
// into the store's text `storeThen`, and answered with the result at the next revision.
struct Agreement
{
    QString text;
    QString storeForm;
    QString mergedFinal;
    QString storeThen;
};

EditorRevisions agreedOn(const Agreement &agreement)
{
    EditorRevisions revisions(agreement.text,
                              agreement.storeForm.isEmpty() ? agreement.text : agreement.storeForm);
    if (!agreement.mergedFinal.isEmpty()) {
        const EditorRevisions::Change first { 0, agreement.mergedFinal, true };
        const QString written = revisions.decide(first, true, agreement.storeThen).written.text;
        revisions.took(first, written, written);
        revisions.advance(written, written);
    }
    return revisions;
}

// Each change of the page, whichever way it goes, is written on the store's text as it stands or
// merged into it from the text it was made on; what the merge could not keep, and only that, the
// user is told. `written` is empty where nothing is written.
TEST(EditorRevisions, EachChangeIsWrittenOrMergedAndToldWhatWasNotKept)
{
    const QString overwritten = "This note changed while you were editing it. Where you both "
                                "changed the same lines, your version was kept: the text";
    const struct
    {
        const char *name;
        Agreement agreed;
        EditorRevisions::Change change;
        bool pageHoldsIt;
        QString storeNow;
        Verdict verdict;
        QString written;
        QString told;
    } cases[] = {
        { "taken on the text agreed",
          { "Call Bob" },
          { 0, "Call Bobby" },
          true,
          "Call Bob",
          Verdict::accept,
          "Call Bobby",
          "" },
        { "refused over a text that moved",
          { "Call Bob" },
          { 0, "Call Bobby" },
          true,
          "Call Rob",
          Verdict::reject,
          "",
          "" },
        { "a last word on a line the store changed",
          { "Call Bob" },
          { 0, "Call Bobby", true },
          true,
          "Call Rob",
          Verdict::merge,
          "Call Bobby",
          overwritten + " (1 of their lines not kept)." },
        { "a last word on a document left, a line added elsewhere",
          { "Agenda\n\nHiring" },
          { 0, "Agenda\n\nHiring, typed", true },
          false,
          "Agenda\n\nOther device\n\nHiring",
          Verdict::merge,
          "Agenda\n\nOther device\n\nHiring, typed",
          "" },
        { "a second last word before the first is answered",
          { "Agenda\n\nHiring", "", "Agenda\n\nHiring, typed", "Agenda\n\nOther device\n\nHiring" },
          { 0, "Agenda\n\nHiring, typed more", true, true },
          true,
          "Agenda\n\nOther device\n\nHiring, typed",
          Verdict::merge,
          "Agenda\n\nOther device\n\nHiring, typed more",
          "" },
        { "a second last word, the store moved again meanwhile",
          { "Agenda\n\nHiring", "", "Agenda\n\nHiring, typed", "Agenda\n\nOther device\n\nHiring" },
          { 0, "Agenda\n\nHiring, typed more", true, true },
          false,
          "Agenda\n\nOther device\n\nHiring, typed\n\nTheir last line",
          Verdict::merge,
          "Agenda\n\nOther device\n\nHiring, typed more\n\nTheir last line",
          "" },
        { "a second last word on the line the first one kept over theirs",
          { "Call Bob", "", "Call Bobby", "Call Rob" },
          { 0, "Call Bobby!", true, true },
          true,
          "Call Bobby",
          Verdict::merge,
          "Call Bobby!",
          "" },
        { "a last word typed into a line the store deleted",
          { "- One\n- Two\n- Three" },
          { 0, "- One\n- Two more\n- Three", true },
          true,
          "- One\n- Three",
          Verdict::merge,
          "- One\n- Two more\n- Three",
          overwritten + " (1 line they deleted is back)." },
        { "a last word on a text the store holds in another form",
          { "", "Summary of the meeting" },
          { 0, "A first line", true },
          true,
          "Summary of the meeting",
          Verdict::merge,
          "A first line",
          "" },
        { "taken on a text the store holds in another form",
          { "", "Summary of the meeting" },
          { 0, "A first line" },
          true,
          "Summary of the meeting",
          Verdict::accept,
          "A first line",
          "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorRevisions::Decision decision
            = agreedOn(c.agreed).decide(c.change, c.pageHoldsIt, c.storeNow);
        EXPECT_EQ(decision.verdict, c.verdict);
        EXPECT_EQ(decision.verdict == Verdict::reject ? QString() : decision.written.text,
                  c.written);
        EXPECT_EQ(decision.toastText(QStringLiteral("the text")), c.told);
    }
}

// The page never goes back to an older revision, so once it sent on one, the texts before it
// are let go; a page that sends nothing keeps only the latest texts.
TEST(EditorRevisions, OldTextsAreLetGo)
{
    EditorRevisions revisions = history();
    revisions.accept({ 2, "M!" }, QStringLiteral("M!"));
    EXPECT_FALSE(revisions.decide({ 1, "AB?", true }, true, "M!").baseKnown);
    EXPECT_TRUE(revisions.decide({ 2, "M?", true }, true, "M!").baseKnown);
    EXPECT_EQ(revisions.revision(), 3);
    EXPECT_EQ(revisions.current(), (Agreed { "M!", "M!" }));

    for (int i = 0; i < 1000; ++i)
        revisions.advance(QString::number(i), QString::number(i));
    EXPECT_FALSE(revisions.decide({ 3, "x", true }, true, "999").baseKnown);
    EXPECT_TRUE(revisions.decide({ 1003, "x", true }, true, "999").baseKnown);
    revisions.reset(QStringLiteral("fresh"), std::nullopt);
    EXPECT_EQ(revisions.revision(), 0);
    EXPECT_EQ(revisions.decide({ 0, "fresh!" }, true, std::nullopt).verdict, Verdict::accept);
}

// The page's last words through the bridge into the real store: the other device's lines a sync
// brought stay, and what a merge could not keep reaches the user as the store's toast.
class EditorLastWordTest : public test::StoreTest
{
protected:
    static QJsonObject standup(const QString &text, int version)
    {
        return test::ownNote("n-1", "2026-03-04T10:00:00Z", "Standup",
                             { { "content", text },
                               { "version", version },
                               { "summaries",
                                 QJsonArray { QJsonObject { { "id", "s9" },
                                                            { "templateName", "Minutes" },
                                                            { "content", "# Minutes" } } } } });
    }

    void SetUp() override
    {
        StoreTest::SetUp();
        storeWithNotes({ standup(kAgreed, 1) });
        test::run(store->selectNote("n-1"));
        QObject::connect(store.get(), &WorkspaceStore::toastChanged, store.get(), [this] {
            if (store->toast())
                toasts.append(store->toast()->text);
        });
    }

    // An editor page of its own, ready and holding `markdown` of the note's text or tab.
    std::unique_ptr<EditorBridge> openEditor(const QString &summaryId, const QString &markdown)
    {
        auto bridge = std::make_unique<EditorBridge>();
        bridge->setStore(store.get());
        bridge->setEditable(true);
        bridge->showDocument("n-1", summaryId, markdown);
        bridge->post(QJsonObject { { "type", "ready" } });
        return bridge;
    }

    // The page's last word on revision `revision` of the document it holds.
    static void lastWord(EditorBridge &bridge, int revision, const QString &markdown,
                         bool unanswered = false)
    {
        bridge.post(QJsonObject { { "type", "change" },
                                  { "doc", bridge.document() },
                                  { "rev", revision },
                                  { "steps", 1 },
                                  { "markdown", markdown },
                                  { "final", true },
                                  { "unanswered", unanswered } });
    }

    static inline const QString kAgreed = QStringLiteral("Agenda\n\nHiring");
    QStringList toasts;
};

// Two last words on the text agreed before a sync brought the other device's line, the second
// sent before the first was answered (the note left while a flush was on its way): the line
// stays in the store and on the service, and as everything was kept, nothing is said.
TEST_F(EditorLastWordTest, TwoLastWordsAfterASyncKeepTheOtherDevicesLine)
{
    const std::unique_ptr<EditorBridge> bridge = openEditor({}, kAgreed);
    QSignalSpy updates(bridge.get(), &EditorBridge::deliverUpdate);
    const QString theirs = QStringLiteral("Agenda\n\nOther device\n\nHiring");
    service.on("GET", "/api/notes/changes",
               test::changesPage({ standup(theirs, 2) }, {}, "c-2", false));
    test::run(store->sync());
    ASSERT_EQ(store->noteById("n-1")->content, theirs);
    ASSERT_EQ(updates.count(), 1) << "the page is handed the other device's line";

    lastWord(*bridge, 0, "Agenda\n\nHiring, typed");
    EXPECT_EQ(store->noteById("n-1")->content, "Agenda\n\nOther device\n\nHiring, typed");
    lastWord(*bridge, 0, "Agenda\n\nHiring, typed more", true);

    const QString both = QStringLiteral("Agenda\n\nOther device\n\nHiring, typed more");
    EXPECT_EQ(store->noteById("n-1")->content, both);
    ASSERT_EQ(updates.count(), 3);
    EXPECT_EQ(updates.last().at(2).toString(), both);
    EXPECT_TRUE(updates.last().at(3).toBool()) << "answers the last word";
    EXPECT_TRUE(test::run(store->flushPendingSave()));
    EXPECT_EQ(service.last().json().value("content").toString(), both);
    EXPECT_EQ(toasts, QStringList());
}

// What a merge of a last word could not keep is told once, through the store, naming the text or
// the tab it was typed in; a merge that kept both sides says nothing.
TEST_F(EditorLastWordTest, WhatAMergeCouldNotKeepIsToldThroughTheStore)
{
    const struct
    {
        const char *name;
        QString summaryId;
        QString agreed;
        QString storeMovedTo;
        QString typed;
        QString expected;
        QStringList told;
    } cases[] = {
        { "a line of the text changed on both sides",
          "",
          "Call Bob",
          "Call Rob",
          "Call Bobby",
          "Call Bobby",
          { "This note changed while you were editing it. Where you both changed the same lines, "
            "your version was kept: the text (1 of their lines not kept)." } },
        { "a line of a tab changed on both sides",
          "s9",
          "# Minutes\n\nCall Bob",
          "# Minutes\n\nCall Rob",
          "# Minutes\n\nCall Bobby",
          "# Minutes\n\nCall Bobby",
          { "This note changed while you were editing it. Where you both changed the same lines, "
            "your version was kept: the summary \u201cMinutes\u201d (1 of their lines not "
            "kept)." } },
        { "a line typed into one the store removed",
          "",
          "- One\n- Two\n- Three",
          "- One\n- Three",
          "- One\n- Two more\n- Three",
          "- One\n- Two more\n- Three",
          { "This note changed while you were editing it. Where you both changed the same lines, "
            "your version was kept: the text (1 line they deleted is back)." } },
        { "lines of both sides apart",
          "",
          "Agenda\n\nHiring",
          "Agenda\n\nOther device\n\nHiring",
          "Agenda\n\nHiring, typed",
          "Agenda\n\nOther device\n\nHiring, typed",
          {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto write = [&](const QString &text) {
            if (c.summaryId.isEmpty())
                store->updateNoteContent("n-1", text);
            else
                store->updateSummaryContent("n-1", c.summaryId, text);
        };
        const auto text = [&] {
            const Note *note = store->noteById("n-1");
            return c.summaryId.isEmpty() ? note->content.value_or(QString())
                                         : note->summaries.first().content;
        };
        write(c.agreed);
        const std::unique_ptr<EditorBridge> bridge = openEditor(c.summaryId, c.agreed);
        write(c.storeMovedTo);
        toasts.clear();

        lastWord(*bridge, 0, c.typed);
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(toasts, c.told);
        if (!c.told.isEmpty()) {
            EXPECT_FALSE(store->toast()->markedError);
        }
    }
}

// A last word on texts too long to merge within a frame is merged on a worker: what the page
// sends meanwhile waits behind it, in order; the store's text that moves meanwhile is merged too;
// and a bridge that goes before the worker is done still writes the page's last words.
TEST_F(EditorLastWordTest, ALastWordOnALongTextIsMergedOnAWorkerInOrder)
{
    QStringList lines;
    for (int i = 0; i < 4000; ++i)
        lines.append(QStringLiteral("- item %1 of the standup").arg(i));
    const QString agreed = lines.join(u'\n');
    const auto text = [&] { return store->noteById("n-1")->content.value_or(QString()); };
    store->updateNoteContent("n-1", agreed);
    auto bridge = openEditor({}, agreed);
    store->updateNoteContent("n-1", "Other device\n" + agreed);
    QStringList storeWhenFlushed;
    QObject::connect(bridge.get(), &EditorBridge::pageFlushed,
                     [&] { storeWhenFlushed.append(text()); });

    lastWord(*bridge, 0, agreed + "\n- typed at the end");
    bridge->post(QJsonObject { { "type", "flushed" } });
    EXPECT_EQ(text(), "Other device\n" + agreed) << "not merged on the main thread";
    EXPECT_TRUE(storeWhenFlushed.isEmpty()) << "what came after waits for the merge";
    store->updateNoteContent("n-1", "Other device\n" + agreed + "\n- theirs at the end");

    const QString merged = "Other device\n" + agreed + "\n- theirs at the end\n- typed at the end";
    ASSERT_TRUE(test::waitUntil([&] { return !storeWhenFlushed.isEmpty(); }));
    EXPECT_EQ(storeWhenFlushed, QStringList { merged });
    EXPECT_EQ(text(), merged);

    // The page's last words on a document, the second held behind the first's merge, and the
    // bridge goes at once: both are written, in order.
    store->updateNoteContent("n-1", agreed);
    bridge = openEditor({}, agreed);
    store->updateNoteContent("n-1", "Other device\n" + agreed);
    lastWord(*bridge, 0, agreed + "\n- typed as it closed");
    lastWord(*bridge, 0, agreed + "\n- typed as it closed, and more", true);
    bridge.reset();
    const QString closed = "Other device\n" + agreed + "\n- typed as it closed, and more";
    EXPECT_EQ(text(), closed);
    // The worker's merge ends, and with it the wait of the bridge that went, which does nothing.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(text(), closed);
    EXPECT_TRUE(test::run(store->flushPendingSave()));
    EXPECT_EQ(service.last().json().value("content").toString(), closed);
}

} // namespace
} // namespace vesko
