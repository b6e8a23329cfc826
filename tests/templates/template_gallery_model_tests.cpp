#include "../store/store_fixture.h"

#include "templates/template_gallery_model.h"
#include "templates/workspace_template_gallery.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace vesko::test {
namespace {

QJsonObject templateJson(const QString &id, const QString &name, const QString &industry,
                         const QString &description = QStringLiteral("Notes."))
{
    return {
        { "id", id }, { "name", name }, { "industry", industry }, { "description", description }
    };
}

QJsonObject catalogueJson()
{
    return {
        { "defaultTemplateId", "default-summary" },
        { "featuredTemplateIds", QJsonArray() },
        { "industries",
          QJsonArray {
              QJsonObject {
                  { "id", "general" }, { "label", "General" }, { "blurb", "" }, { "count", 7 } },
              QJsonObject { { "id", "sales" },
                            { "label", "Sales" },
                            { "blurb", "Calls." },
                            { "count", 1 } } } },
        { "templates",
          QJsonArray { templateJson("default-summary", "Default Summary", "general"),
                       templateJson("sales-call", "Sales Call", "sales"),
                       templateJson("standup", "Standup", "general") } },
    };
}

FakeReply detailReply(const QString &id, const QString &name)
{
    return FakeReply::json(
        200,
        QJsonObject { { "template",
                        QJsonObject { { "id", id },
                                      { "name", name },
                                      { "persona", "a careful analyst" },
                                      { "description", "What it writes." },
                                      { "industry", "general" },
                                      { "industryLabel", "General" },
                                      { "outline",
                                        QJsonArray { "Overview — The gist", "Next steps" } } } } });
}

QJsonObject noteWithTranscript(const QString &id, const QString &title,
                               const QJsonObject &more = {})
{
    QJsonObject fields {
        { "templateId", "sales-call" },
        { "transcript", QJsonArray { QJsonObject { { "speakerId", "s1" }, { "text", "Hello" } } } }
    };
    for (auto it = more.begin(); it != more.end(); ++it)
        fields.insert(it.key(), it.value());
    return noteJson(id, "2026-03-01T10:00:00Z", title, fields);
}

class TemplateGalleryTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        service.on("GET", "/api/templates", FakeReply::json(200, catalogueJson()));
        service.on("GET", "/api/templates/sales-call", detailReply("sales-call", "Sales Call"));
        service.on("GET", "/api/templates/standup", detailReply("standup", "Standup"));
    }

    // A gallery as a view shows it: store, configuration, then its loads.
    std::unique_ptr<TemplateGalleryModel> openGallery(std::optional<QString> active = std::nullopt)
    {
        auto gallery = std::make_unique<TemplateGalleryModel>();
        gallery->setStore(store.get());
        TemplateGalleryConfiguration configuration
            = TemplateGalleryConfiguration::forNewRecordings(active.value_or(QString()));
        configuration.activeTemplateId = active;
        gallery->setConfiguration(configuration);
        gallery->start();
        return gallery;
    }
};

TEST_F(TemplateGalleryTest, LoadsTheCatalogueAndTheActiveDetailOnceForTheAccount)
{
    makeStore();
    auto gallery = openGallery("sales-call");
    QAbstractItemModelTester railTester(gallery->rail());
    QAbstractItemModelTester rowsTester(gallery->rows());
    EXPECT_EQ(gallery->resultsState(), TemplateGalleryModel::ResultsState::CatalogueLoading);
    EXPECT_EQ(gallery->detailPhase(), TemplateGalleryModel::DetailPhase::Loading);
    ASSERT_TRUE(waitUntil(
        [&] { return gallery->catalogueLoaded() && gallery->detailName() == "Sales Call"; }));

    EXPECT_EQ(gallery->resultCount(), 3);
    EXPECT_EQ(gallery->catalogueCountsText(), " 3 templates across 2 industries.");
    // The rail: "All templates" with the catalogue's size, then each industry with its own count.
    ASSERT_EQ(gallery->rail()->rows().size(), 3);
    EXPECT_EQ(gallery->rail()->rows().at(0).count, 3);
    EXPECT_EQ(gallery->rail()->rows().at(1).count, 7);
    EXPECT_TRUE(gallery->detailIsInUse());
    EXPECT_EQ(gallery->outline()->rows().at(0).heading, "Overview");
    EXPECT_EQ(
        gallery->detailPersonaLine(),
        "Vesko writes as a careful analyst, opening with a short overview and then filling in "
        "each of these sections from your transcript.");

    // A second opening shows both at once, without asking again.
    gallery.reset();
    auto again = openGallery("sales-call");
    EXPECT_TRUE(again->catalogueLoaded());
    EXPECT_EQ(again->detailPhase(), TemplateGalleryModel::DetailPhase::Detail);
    waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(requestsTo(service, "GET", "/api/templates").size(), 1);
    EXPECT_EQ(requestsTo(service, "GET", "/api/templates/sales-call").size(), 1);
}

TEST_F(TemplateGalleryTest, FailedLoadsAreShownInTheGalleryAndToastNothing)
{
    makeStore();
    service.on("GET", "/api/templates", FakeReply::json(500, QJsonObject { { "error", "Down" } }));
    service.on("GET", "/api/templates/sales-call",
               FakeReply::json(500, QJsonObject { { "error", "Down" } }));
    auto gallery = openGallery("sales-call");
    ASSERT_TRUE(waitUntil([&] { return gallery->loadFailed(); }));
    EXPECT_EQ(gallery->resultsState(), TemplateGalleryModel::ResultsState::CatalogueFailed);
    EXPECT_EQ(gallery->rail()->rows().size(), 1);
    EXPECT_EQ(gallery->catalogueCountsText(), "");
    ASSERT_TRUE(waitUntil(
        [&] { return gallery->detailPhase() == TemplateGalleryModel::DetailPhase::Failed; }));
    EXPECT_FALSE(store->toast().has_value());

    // Choosing the template again loads it again; once it arrives it wins over the failure.
    service.on("GET", "/api/templates/sales-call", detailReply("sales-call", "Sales Call"));
    gallery->select("standup");
    gallery->select("sales-call");
    ASSERT_TRUE(waitUntil(
        [&] { return gallery->detailPhase() == TemplateGalleryModel::DetailPhase::Detail; }));
    EXPECT_TRUE(gallery->failedDetailIds().contains("sales-call"));
}

TEST_F(TemplateGalleryTest, ALoadCancelledByANewSelectionRecordsNothing)
{
    makeStore();
    bool answered = false;
    service.on("GET", "/api/templates/slow", [&](const RecordedRequest &) {
        answered = true;
        // Held back, so that the new selection comes while this load is still under way.
        FakeReply reply = FakeReply::json(500, QJsonObject { { "error", "late" } });
        reply.chunks.first().delay = 300ms;
        return reply;
    });
    auto gallery = openGallery("slow");
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    gallery->select("standup");
    ASSERT_TRUE(waitUntil([&] { return gallery->detailName() == "Standup"; }));
    // The late failure arrives meanwhile.
    waitUntil([] { return false; }, 600ms);
    EXPECT_FALSE(gallery->failedDetailIds().contains("slow"));
}

TEST_F(TemplateGalleryTest, FilterAndQueryKeepTheSelectionAndAskToScrollUp)
{
    makeStore();
    auto gallery = openGallery("sales-call");
    ASSERT_TRUE(waitUntil(
        [&] { return gallery->catalogueLoaded() && gallery->detailName() == "Sales Call"; }));
    QSignalSpy scroll(gallery.get(), &TemplateGalleryModel::scrollToTopRequested);

    gallery->selectIndustry("general");
    EXPECT_EQ(gallery->resultsHeading(), "General");
    EXPECT_EQ(gallery->resultCount(), 2);
    EXPECT_FALSE(gallery->showsIndustryLabels());
    EXPECT_EQ(gallery->selectedId(), QString("sales-call"));
    gallery->setQuery("  Stand ");
    EXPECT_EQ(gallery->resultsHeading(), "Results for “Stand”");
    EXPECT_EQ(gallery->resultCountText(), "1 template");
    EXPECT_EQ(gallery->rows()->rows().at(0).cards.at(0).industryLabel, "General");
    gallery->setQuery("zzz");
    EXPECT_EQ(gallery->resultsState(), TemplateGalleryModel::ResultsState::NoMatch);
    EXPECT_EQ(scroll.size(), 3);
    EXPECT_EQ(gallery->detailName(), "Sales Call");
}

TEST_F(TemplateGalleryTest, OneApplyAtATimeAndItsFailureUntilTheNextSelection)
{
    makeStore();
    auto gallery = openGallery("sales-call");
    ASSERT_TRUE(waitUntil([&] { return gallery->detailName() == "Sales Call"; }));
    int calls = 0;
    std::optional<TemplateChoice> handed;
    // The caller's part suspends, as the regeneration does, and then fails.
    gallery->setApplyAction([&](TemplateChoice choice) -> QCoro::Task<> {
        ++calls;
        handed = choice;
        return [](Clock *clock) -> QCoro::Task<> {
            co_await sleep(*clock, 10ms);
            throw VeskoAPIError::server("This note has no transcript to summarise.");
        }(&clock);
    });
    gallery->apply();
    gallery->apply();
    EXPECT_TRUE(gallery->applying());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handed, (TemplateChoice { "sales-call", "Sales Call" }));
    clock.advance(10ms);
    ASSERT_TRUE(waitUntil([&] { return !gallery->applying(); }));
    EXPECT_EQ(gallery->applyError(), "This note has no transcript to summarise.");

    gallery->setApplyAction([](TemplateChoice) -> QCoro::Task<> {
        return []() -> QCoro::Task<> {
            throw std::runtime_error("no description");
            co_return;
        }();
    });
    gallery->apply();
    ASSERT_TRUE(waitUntil([&] { return !gallery->applying(); }));
    EXPECT_EQ(gallery->applyError(), "Could not apply this template.");
    gallery->select("standup");
    EXPECT_EQ(gallery->applyError(), "");
}

TEST_F(TemplateGalleryTest, TheWorkspaceGalleryRegeneratesTheNoteItsIntentNames)
{
    storeWithNotes({ noteWithTranscript("a", "Alpha"), noteWithTranscript("b", "Beta") });
    service.on("POST", "/api/notes/b/regenerate", [](const RecordedRequest &request) {
        QJsonObject note = noteWithTranscript(
            "b", "Beta", { { "templateId", request.json().value("templateId") } });
        note.insert("version", 2);
        return FakeReply::json(200, QJsonObject { { "success", true }, { "note", note } });
    });
    run(store->selectNote("a"));
    TemplateGalleryIntent intent = TemplateGalleryIntent::replace();
    intent.noteId = QStringLiteral("b");
    store->setTemplateGalleryIntent(intent);

    WorkspaceTemplateGallery gallery;
    gallery.setStore(store.get());
    gallery.start();
    EXPECT_EQ(gallery.title(), "Regenerate summary");
    EXPECT_EQ(gallery.configuration().activeTemplateId, QString("sales-call"));
    ASSERT_TRUE(waitUntil([&] { return gallery.catalogueLoaded(); }));
    gallery.select("standup");
    ASSERT_TRUE(waitUntil([&] { return gallery.detailName() == "Standup"; }));

    gallery.apply();
    ASSERT_TRUE(waitUntil([&] { return !gallery.applying(); }));
    const auto sent = requestsTo(service, "POST", "/api/notes/b/regenerate");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).json().value("templateId").toString(), "standup");
    EXPECT_EQ(sent.at(0).json().value("mode").toString(), "replace");
    EXPECT_EQ(store->noteById("b")->templateId, QString("standup"));
    EXPECT_FALSE(store->templateGalleryIntent().has_value());
    EXPECT_EQ(store->toast()->text, "Summary rewritten as Standup");

    // Closing clears the intent.
    store->setTemplateGalleryIntent(TemplateGalleryIntent::append());
    WorkspaceTemplateGallery adding;
    adding.setStore(store.get());
    EXPECT_EQ(adding.applyLabel(), "Generate in a new tab");
    EXPECT_EQ(adding.configuration().activeTemplateId, std::nullopt);
    adding.close();
    EXPECT_FALSE(store->templateGalleryIntent().has_value());
}

} // namespace
} // namespace vesko::test
