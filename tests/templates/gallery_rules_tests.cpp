#include "templates/gallery_layout.h"
#include "templates/gallery_list_models.h"
#include "templates/gallery_search.h"
#include "templates/template_gallery_configuration.h"

#include <QAbstractItemModelTester>
#include <QLocale>

#include <gtest/gtest.h>

namespace vesko::test {
namespace {

TemplateSummary summary(QString id, QString name, QString industry, QString description = {})
{
    return { std::move(id), std::move(name), std::move(industry), std::move(description) };
}

TemplateIndex catalogue(QList<TemplateSummary> templates)
{
    TemplateIndex index;
    index.defaultTemplateId = QStringLiteral("d");
    index.industries = { { "sales", "Sales Team", "Calls.", 2 },
                         { "eng", "Engineering", "Builders.", 1 },
                         { "sales", "Duplicate label", "", 9 } };
    index.templates = std::move(templates);
    return index;
}

QStringList ids(const QList<const TemplateSummary *> &results)
{
    QStringList found;
    for (const TemplateSummary *entry : results)
        found.append(entry->id);
    return found;
}

QCollator englishCollator()
{
    QCollator collator { QLocale(QLocale::English) };
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

TEST(GallerySearch, ScoresOneTestAtATimeWhateverTheCase)
{
    const TemplateIndex index = catalogue({});
    const auto labels = lowerCasedIndustryLabels(index);
    // The first industry of an id gives its label.
    EXPECT_EQ(labels.value("sales"), "sales team");
    struct Case
    {
        TemplateSummary summary;
        std::optional<int> score;
    };
    const Case cases[] = {
        { summary("a", "Sales", "eng"), 100 },
        { summary("b", "Sales Call", "eng"), 80 },
        { summary("c", "Weekly sales sync", "eng"), 60 },
        { summary("d", "Pipeline", "eng", "Reviews the SALES pipeline."), 40 },
        { summary("e", "Forecast", "sales"), 20 },
        { summary("f", "Forecast", "unknown-sales"), std::nullopt },
        { summary("g", "Standup", "eng", "Daily."), std::nullopt },
    };
    const QString query = normalisedGalleryQuery(QStringLiteral("  SALES \n"));
    EXPECT_EQ(query, "sales");
    for (const Case &c : cases)
        EXPECT_EQ(templateSearchScore(c.summary, query, labels), c.score)
            << c.summary.id.toStdString();
}

TEST(GallerySearch, RanksByScoreThenNameKeepingTheCatalogueOrderAmongEquals)
{
    const TemplateIndex index = catalogue({
        summary("desc", "Alpha", "eng", "A call note."),
        summary("z60", "Zebra call", "eng"),
        summary("a60", "apex call", "eng"),
        summary("dup1", "Same call", "eng"),
        summary("exact", "Call", "sales"),
        summary("dup2", "Same call", "eng"),
        summary("starts", "Call review", "eng"),
        summary("none", "Standup", "eng"),
    });
    const QCollator collator = englishCollator();
    EXPECT_EQ(ids(galleryResults(index, GalleryIndustryFilter::all(), " Call ", collator)),
              QStringList({ "exact", "starts", "a60", "dup1", "dup2", "z60", "desc" }));
    // Only the chosen industry's templates are scored.
    EXPECT_EQ(
        ids(galleryResults(index, GalleryIndustryFilter::industry("sales"), "call", collator)),
        QStringList({ "exact" }));
    // A blank query keeps the catalogue's order, filtered.
    EXPECT_EQ(ids(galleryResults(index, GalleryIndustryFilter::industry("sales"), "   ", collator)),
              QStringList({ "exact" }));
    EXPECT_EQ(galleryResults(index, GalleryIndustryFilter::all(), "", collator).size(), 8);
    EXPECT_TRUE(
        galleryResults(index, GalleryIndustryFilter::industry("none"), "", collator).isEmpty());
}

TEST(GallerySearch, HeadingsLabelsAndCounts)
{
    const TemplateIndex index = catalogue({ summary("a", "A", "sales") });
    struct Case
    {
        QString query;
        GalleryIndustryFilter filter;
        const TemplateIndex *index;
        QString heading;
        bool labels;
    };
    const Case cases[] = {
        { "  Sales Call ", GalleryIndustryFilter::industry("sales"), &index,
          "Results for “Sales Call”", true },
        { "   ", GalleryIndustryFilter::all(), &index, "All templates", true },
        { "", GalleryIndustryFilter::industry("sales"), &index, "Sales Team", false },
        { "", GalleryIndustryFilter::industry("gone"), &index, "Templates", false },
        { "", GalleryIndustryFilter::industry("sales"), nullptr, "Templates", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(galleryResultsHeading(c.query, c.filter, c.index), c.heading);
        EXPECT_EQ(galleryShowsIndustryLabels(c.query, c.filter), c.labels);
    }
    EXPECT_EQ(galleryIndustryLabel(&index, "eng"), "Engineering");
    EXPECT_EQ(galleryIndustryLabel(&index, "raw-id"), "raw-id");
    EXPECT_EQ(galleryIndustryLabel(nullptr, "eng"), "eng");
    EXPECT_EQ(galleryTemplateCountText(1), "1 template");
    EXPECT_EQ(galleryTemplateCountText(0), "0 templates");
    EXPECT_EQ(galleryCatalogueCountsText(index), " 1 templates across 3 industries.");
}

TEST(GalleryConfiguration, FollowsTheIntentAndTheNote)
{
    Note note;
    note.templateId = QStringLiteral("sales-call");
    NoteSummary tab;
    tab.id = QStringLiteral("s-2");
    tab.templateId = QStringLiteral("standup");
    note.summaries = { tab };

    const auto primary
        = TemplateGalleryConfiguration::forIntent(TemplateGalleryIntent::replace(), note);
    EXPECT_EQ(primary.title, "Regenerate summary");
    EXPECT_EQ(primary.applyLabel, "Rewrite this tab with this template");
    EXPECT_EQ(primary.activeTemplateId, QString("sales-call"));
    EXPECT_EQ(TemplateGalleryConfiguration::forIntent(TemplateGalleryIntent::replace("s-2"), note)
                  .activeTemplateId,
              QString("standup"));
    EXPECT_EQ(TemplateGalleryConfiguration::forIntent(TemplateGalleryIntent::replace("gone"), note)
                  .activeTemplateId,
              std::nullopt);
    const auto append
        = TemplateGalleryConfiguration::forIntent(TemplateGalleryIntent::append(), note);
    EXPECT_EQ(append.title, "Add a summary");
    EXPECT_EQ(append.applyLabel, "Generate in a new tab");
    EXPECT_EQ(append.activeTemplateId, std::nullopt);
    const auto recordings = TemplateGalleryConfiguration::forNewRecordings("meeting-minutes");
    EXPECT_EQ(recordings.title, "Summary templates");
    EXPECT_EQ(recordings.subtitle, "Choose how Vesko should write up this recording.");
    EXPECT_EQ(recordings.applyLabel, "Use this template");
    EXPECT_EQ(recordings.activeTemplateId, QString("meeting-minutes"));
}

TEST(GalleryLayout, MeasuresFollowTheRoom)
{
    EXPECT_TRUE(GalleryLayout::isCompact(1144));
    EXPECT_FALSE(GalleryLayout::isCompact(1145));
    EXPECT_FALSE(GalleryLayout::isCompact(4000));
    EXPECT_EQ(GalleryLayout::panelWidth(4000), 1160);
    EXPECT_EQ(GalleryLayout::panelHeight(824), 760);
    EXPECT_EQ(GalleryLayout::panelHeight(800), 736);
    EXPECT_EQ(GalleryLayout::panelHeight(40), 0);
    const std::pair<double, int> columns[]
        = { { 545, 1 }, { 546, 2 }, { 803, 2 }, { 804, 3 }, { 0, 1 }, { -50, 1 } };
    for (const auto &[width, count] : columns)
        EXPECT_EQ(GalleryLayout::columnCount(width), count) << width;
    EXPECT_EQ(GalleryLayout::rowCount(8, 3), 3);
    EXPECT_EQ(GalleryLayout::rowCount(0, 3), 0);
}

TEST(GalleryLayout, OutlineLinesSplitAtTheirFirstSeparator)
{
    const std::pair<QString, GalleryOutlineEntry> cases[] = {
        { "Overview", { "Overview", "" } },
        { "Decisions — What was agreed", { "Decisions", "What was agreed" } },
        { "Risks — Open — and owners", { "Risks", "Open — and owners" } },
        { "Ends here — ", { "Ends here", "" } },
        { "Dash-without-spaces—x", { "Dash-without-spaces—x", "" } },
    };
    for (const auto &[line, entry] : cases)
        EXPECT_EQ(GalleryOutlineEntry::fromLine(line), entry) << line.toStdString();
}

TEST(GalleryModels, RowsAreCutByColumnsAndNumbersFollowTheOutline)
{
    QList<GalleryCard> cards;
    for (const char *id : { "a", "b", "c", "d", "e" })
        cards.append(GalleryCard { id, id, {}, {}, false, false });
    GalleryResultRowsModel rows;
    QAbstractItemModelTester rowsTester(&rows);
    rows.setRows(GalleryResultRowsModel::chunked(cards, 2));
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.rows().at(2).key, "e");
    EXPECT_EQ(rows.rows().at(2).cards.size(), 1);
    EXPECT_EQ(rows.data(rows.index(1), GalleryResultRowsModel::CardsRole).toList().size(), 2);

    GalleryOutlineModel outline;
    QAbstractItemModelTester outlineTester(&outline);
    outline.setLines({ "Same", "Same", "Next — detail" });
    ASSERT_EQ(outline.rowCount(), 3);
    EXPECT_EQ(outline.rows().at(1).number, 2);
    EXPECT_EQ(outline.rows().at(2).detail, "detail");
}

} // namespace
} // namespace vesko::test
