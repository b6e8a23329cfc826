#include "notes/doc_tabs_model.h"
#include "notes/note_document_model.h"
#include "notes/note_tab_state.h"
#include "notes_test_support.h"

#include <QAbstractItemModelTester>

namespace vesko::test {
namespace {

Note makeNote(Note::Status status = Note::Status::ready, bool transcript = true)
{
    Note note;
    note.id = "n-1";
    note.title = "Standup";
    note.status = status;
    note.summary = "Summary";
    if (transcript)
        note.transcript = { TranscriptSegment { "s1", 0, 4.0, "Hi" } };
    note.summaries = { NoteSummary { "s9", "t", "Minutes", "# Minutes", "" } };
    return note;
}

struct TabCase
{
    const char *name;
    QString active;
    std::optional<RegeneratingTemplate> regenerating;
    QString resolved;
    bool hasGenerated;
    std::optional<QString> pending;
    bool regeneratingActive;
    bool showsTranscript;
};

TEST(NoteTabState, ResolvesTheActiveKeyAgainstTheNote)
{
    const RegeneratingTemplate append { "n-1", "Sales", "summary:pending-1", true };
    const RegeneratingTemplate replaceMain { "n-1", "Sales", "summary", false };
    const RegeneratingTemplate otherNote { "n-2", "Sales", "summary:pending-1", true };
    const TabCase cases[] = {
        { "summary", "summary", {}, "summary", false, {}, false, false },
        { "transcript", "transcript", {}, "transcript", false, {}, false, true },
        { "further", "summary:s9", {}, "summary:s9", true, {}, false, false },
        { "unknown summary falls back", "summary:gone", {}, "summary", false, {}, false, false },
        { "pending tab while appending", "summary:pending-1", append, "summary:pending-1", false,
          "summary:pending-1", true, false },
        { "pending tab after the append",
          "summary:pending-1",
          {},
          "summary",
          false,
          {},
          false,
          false },
        { "another note's append",
          "summary:pending-1",
          otherNote,
          "summary",
          false,
          {},
          false,
          false },
        { "main summary rewritten", "summary", replaceMain, "summary", false, {}, true, false },
    };
    for (const TabCase &c : cases) {
        const NoteTabState state
            = NoteTabState::resolve(makeNote(), c.active, c.regenerating, true);
        EXPECT_EQ(state.resolved, c.resolved) << c.name;
        EXPECT_EQ(state.activeGeneratedSummary.has_value(), c.hasGenerated) << c.name;
        EXPECT_EQ(state.pendingAppendTab, c.pending) << c.name;
        EXPECT_EQ(state.isRegeneratingActiveTab, c.regeneratingActive) << c.name;
        EXPECT_EQ(state.showsTranscript, c.showsTranscript) << c.name;
    }
}

TEST(NoteTabState, GeneratePromptAndTranscriptFollowStatusAndOwnership)
{
    Note blank = makeNote();
    blank.summary = " \n ";
    EXPECT_TRUE(NoteTabState::resolve(blank, "summary", {}, true).showSummaryGenerate);
    EXPECT_FALSE(NoteTabState::resolve(blank, "summary", {}, false).showSummaryGenerate);
    Note noTranscript = makeNote(Note::Status::ready, false);
    noTranscript.summary.clear();
    EXPECT_FALSE(NoteTabState::resolve(noTranscript, "summary", {}, true).showSummaryGenerate);

    Note transcribing = makeNote(Note::Status::processing);
    transcribing.processingMode = Note::ProcessingMode::transcribing;
    EXPECT_TRUE(NoteTabState::resolve(transcribing, "summary", {}, true).showSummaryGenerate);
    EXPECT_FALSE(NoteTabState::resolve(transcribing, "summary", {}, false).showSummaryGenerate);
    EXPECT_FALSE(NoteTabState::resolve(transcribing, "transcript", {}, true).showsTranscript);
    EXPECT_FALSE(NoteTabState::resolve(makeNote(Note::Status::failed), "transcript", {}, true)
                     .showsTranscript);
}

TEST(NoteDocument, ChoosesTheDocumentAndBody)
{
    using Doc = NoteDocumentModel;
    const auto documentOf = [](const Note &note, const QString &tab, bool own,
                               std::optional<RegeneratingTemplate> regenerating = {}) {
        return Doc::document(note, NoteTabState::resolve(note, tab, regenerating, own), own, 3);
    };

    Note failed = makeNote(Note::Status::failed);
    failed.summary.clear();
    EXPECT_EQ(documentOf(failed, "summary", true).documentKind, Doc::DocumentKind::Failed);
    EXPECT_EQ(documentOf(failed, "summary", true).failureMessage, Doc::failureFallback);
    failed.summary = "Silent audio";
    EXPECT_EQ(documentOf(failed, "summary", true).failureMessage, "Silent audio");

    Note summarising = makeNote(Note::Status::processing);
    summarising.processingMode = Note::ProcessingMode::summarising;
    EXPECT_EQ(documentOf(summarising, "summary", true).documentKind, Doc::DocumentKind::Processing);
    EXPECT_EQ(documentOf(summarising, "summary", true).placeholderStatusText, Doc::generatingText);
    summarising.processingMode.reset();
    EXPECT_EQ(documentOf(summarising, "summary", true).placeholderStatusText, Doc::generatingText);

    Note transcribing = makeNote(Note::Status::processing);
    transcribing.processingMode = Note::ProcessingMode::transcribing;
    const Doc::Document own = documentOf(transcribing, "summary", true);
    EXPECT_EQ(own.documentKind, Doc::DocumentKind::TitleBlock);
    EXPECT_EQ(own.bodyKind, Doc::BodyKind::Generate);
    EXPECT_EQ(own.generateLabel, QString::fromUtf8("Transcribing\u2026"));
    EXPECT_FALSE(own.generateEnabled);
    const Doc::Document shared = documentOf(transcribing, "summary", false);
    EXPECT_EQ(shared.documentKind, Doc::DocumentKind::Processing);
    EXPECT_EQ(shared.placeholderStatusText, Doc::uploadingText);
    const Doc::Document onTranscript = documentOf(transcribing, "transcript", true);
    EXPECT_TRUE(onTranscript.placeholderShowsTranscript);

    const Doc::Document main = documentOf(makeNote(), "summary", true);
    EXPECT_EQ(main.bodyKind, Doc::BodyKind::Editor);
    EXPECT_EQ(main.editorIdentity, "n-1|summary3");
    EXPECT_EQ(main.editorMarkdown, "Summary");
    EXPECT_TRUE(main.isEditable);
    EXPECT_FALSE(documentOf(makeNote(), "summary", false).isEditable);

    const Doc::Document further = documentOf(makeNote(), "summary:s9", true);
    EXPECT_EQ(further.editorIdentity, "n-1|s9|3");
    EXPECT_EQ(further.editorSummaryId, "s9");
    EXPECT_EQ(further.editorMarkdown, "# Minutes");

    const RegeneratingTemplate rewriting { "n-1", "Sales", "summary:s9", false };
    EXPECT_EQ(documentOf(makeNote(), "summary:s9", true, rewriting).bodyKind,
              Doc::BodyKind::Placeholder);
    const RegeneratingTemplate adding { "n-1", "Sales", "summary:pending-7", true };
    EXPECT_EQ(documentOf(makeNote(), "summary:pending-7", true, adding).bodyKind,
              Doc::BodyKind::Placeholder);
}

class DocTabsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QJsonObject more { { "summaries",
                             QJsonArray { QJsonObject { { "id", "s9" },
                                                        { "templateName", "Minutes" },
                                                        { "content", "# Minutes" } } } },
                           { "tags", QJsonArray { "Audio", "Zoom" } } };
        storeWithNotes(QJsonArray { ownNote("n-1", "2026-03-04T10:00:00Z", "Standup", more),
                                    ownNote("n-2", "2026-03-03T10:00:00Z", "Retro") });
        model.setStore(store.get());
        model.setNoteId("n-1");
    }

    DocTabsModel model;
    QAbstractItemModelTester tester { &model };
};

TEST_F(DocTabsTest, TabsInOrderAndMenusOpenOnTheSecondClick)
{
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0), DocTabsModel::TitleRole), "Transcript");
    EXPECT_EQ(model.data(model.index(1), DocTabsModel::TitleRole), "Summary");
    EXPECT_EQ(model.data(model.index(2), DocTabsModel::TitleRole), "Minutes");
    EXPECT_EQ(model.data(model.index(2), DocTabsModel::MaxTitleWidthRole).toDouble(), 170);

    model.clickTab("summary");
    EXPECT_EQ(model.openMenu(), "summary");
    EXPECT_EQ(model.menuTemplateName(), "Zoom"); // the first tag that is no processing tag
    model.clickTab("summary");
    EXPECT_TRUE(model.openMenu().isEmpty());

    model.clickTab("summary:s9");
    EXPECT_EQ(store->activeNoteTab(), "summary:s9");
    EXPECT_TRUE(model.openMenu().isEmpty());
    model.clickTab("summary:s9");
    EXPECT_EQ(model.openMenu(), "s9");
    EXPECT_TRUE(model.menuIsFurtherSummary());
    model.clickTab("transcript");
    EXPECT_TRUE(model.openMenu().isEmpty());

    model.clickTab("summary");
    model.clickTab("summary");
    model.setNoteId("n-2");
    EXPECT_TRUE(model.openMenu().isEmpty()); // another note closes the menu
}

TEST_F(DocTabsTest, GalleryIntentsCarryTheirNote)
{
    model.clickTab("summary:s9");
    model.clickTab("summary:s9");
    model.regenerateOpenMenu();
    ASSERT_TRUE(store->templateGalleryIntent());
    EXPECT_EQ(store->templateGalleryIntent()->summaryId, "s9");
    EXPECT_EQ(store->templateGalleryIntent()->noteId, "n-1");
    EXPECT_TRUE(model.openMenu().isEmpty());

    store->setTemplateGalleryIntent(std::nullopt);
    model.addSummary();
    ASSERT_TRUE(store->templateGalleryIntent());
    EXPECT_EQ(store->templateGalleryIntent()->kind, TemplateGalleryIntent::Kind::append);
    EXPECT_EQ(store->templateGalleryIntent()->noteId, "n-1");
}

TEST_F(DocTabsTest, RegenerationAppliesToTheNoteWhoseMenuOpenedTheGallery)
{
    QList<QByteArray> regenerated;
    service.on("POST", "/api/notes/n-1/regenerate", [&](const RecordedRequest &request) {
        regenerated.append(request.path);
        QJsonObject note = ownNote("n-1", "2026-03-04T10:00:00Z", "Standup");
        note.insert("summary", "Rewritten");
        return FakeReply::json(200, QJsonObject { { "note", note } });
    });
    service.on("POST", "/api/notes/n-2/regenerate", [&](const RecordedRequest &request) {
        regenerated.append(request.path);
        return FakeReply::json(500, QJsonObject { { "error", "wrong note" } });
    });
    model.clickTab("summary"); // the active tab: its menu opens
    model.regenerateOpenMenu();
    // Meanwhile the user selected another note.
    run(store->selectNote("n-2"));
    run(store->regenerateSummary("meeting-minutes", "Meeting Minutes"));
    EXPECT_EQ(regenerated, (QList<QByteArray> { "/api/notes/n-1/regenerate" }));
}

TEST_F(DocTabsTest, RemoveTabAndTheAddButtonFollowRegeneration)
{
    EXPECT_TRUE(model.canRegenerate());
    service.on("POST", "/api/notes/n-1/regenerate", FakeReply::stall());
    store->setTemplateGalleryIntent(TemplateGalleryIntent::append());
    auto task = store->regenerateSummary("sales", "Sales");
    ASSERT_TRUE(waitUntil([&] { return store->regenerating().has_value(); }));
    EXPECT_FALSE(model.canRegenerate());
    ASSERT_EQ(model.rowCount(), 4); // the pending tab
    EXPECT_TRUE(model.data(model.index(3), DocTabsModel::ShowsSpinnerRole).toBool());
    EXPECT_EQ(model.data(model.index(3), DocTabsModel::TitleRole), "Sales");
}

} // namespace
} // namespace vesko::test
