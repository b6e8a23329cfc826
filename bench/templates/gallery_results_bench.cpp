// The template gallery's results over a catalogue of 2,000 templates in 20 industries, computed
// afresh for each keystroke as the gallery does (no index): the ranking alone for a query typed
// letter by letter, the worst query (one letter that matches nearly every description), and the
// model's whole refresh for a keystroke (ranking, cards and grid rows).
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"
#include "templates/gallery_search.h"
#include "templates/template_gallery_model.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vesko;

namespace {

constexpr int kTemplates = 2000;
constexpr int kIndustries = 20;

// Draws with repeats, and takes the generator by reference so that each call continues the
// sequence instead of starting it again.
QString words(QRandomGenerator &random, int count)
{
    static const char *vocabulary[]
        = { "sales",    "call",    "review",  "planning", "weekly",  "customer", "design",
            "incident", "hiring",  "lecture", "board",    "pricing", "roadmap",  "standup",
            "research", "summary", "notes",   "actions",  "risks",   "decisions" };
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QLatin1String(vocabulary[random.bounded(int(std::size(vocabulary)))]));
    return parts.join(QLatin1Char(' '));
}

QJsonObject catalogueJson()
{
    // The fixed seed gives the same catalogue on each call, so the benchmarks work on equal data
    // and their timings and match counts can be compared between runs. Adding or reordering draws
    // changes all the text after them.
    QRandomGenerator random(11);
    QJsonArray industries;
    for (int i = 0; i < kIndustries; ++i) {
        industries.append(QJsonObject { { "id", QStringLiteral("industry-%1").arg(i) },
                                        { "label", words(random, 2) },
                                        { "blurb", words(random, 6) },
                                        { "count", kTemplates / kIndustries } });
    }
    QJsonArray templates;
    for (int i = 0; i < kTemplates; ++i) {
        // bounded(2) gives 0 or 1, so a name has two or three words and is never empty, which the
        // next line needs.
        QString name = words(random, 2 + random.bounded(2));
        name[0] = name[0].toUpper();
        templates.append(
            QJsonObject { { "id", QStringLiteral("template-%1").arg(i) },
                          { "name", name },
                          { "industry", QStringLiteral("industry-%1").arg(i % kIndustries) },
                          { "description", words(random, 14) } });
    }
    return { { "defaultTemplateId", "template-0" },
             { "featuredTemplateIds", QJsonArray() },
             { "industries", industries },
             { "templates", templates } };
}

// Called ahead of the timed loops, so building and parsing the JSON is not measured.
TemplateIndex catalogue()
{
    return *TemplateIndex::fromJson(catalogueJson());
}

// Prefixes of one query in typing order, including the step that ends in a space. In the
// vocabulary above, "sales" and "call" are the words it heads for.
const char *const kTyped[] = { "s", "sa", "sal", "sale", "sales", "sales ", "sales c", "sales ca" };

// One iteration runs all eight prefixes, so the time reported per iteration covers eight
// keystrokes; the counter below brings it down to one.
void BM_ResultsPerKeystroke(benchmark::State &state)
{
    const TemplateIndex index = catalogue();
    const QCollator collator = galleryCollator();
    qsizetype found = 0;
    for (auto _ : state) {
        for (const char *query : kTyped)
            found += galleryResults(index, GalleryIndustryFilter::all(), QString::fromLatin1(query),
                                    collator)
                         .size();
    }
    // Using the sum keeps the compiler from dropping the searches as dead code.
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * qsizetype(std::size(kTyped)));
    // The rate flag divides the keystrokes by the elapsed time and the invert flag turns that into
    // seconds for each. For example, 100 iterations make 800 keystrokes; in 0.4 s that is 2,000 a
    // second, so 0.0005 s, which the console prints as 500u.
    state.counters["per_keystroke_us"]
        = benchmark::Counter(double(std::size(kTyped)) * double(state.iterations()),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                             benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_ResultsPerKeystroke)->Unit(benchmark::kMicrosecond);

// Ten of the 20 vocabulary words contain an "e", so a description of 14 words lacks one with a
// chance of 1 in 2^14, or 16,384. Changing the vocabulary can make this query less broad.
void BM_ResultsWorstQuery(benchmark::State &state)
{
    const TemplateIndex index = catalogue();
    const QCollator collator = galleryCollator();
    qsizetype found = 0;
    // Assigned, not added up, so the counter shows the matches of a single query, to be read
    // against the 2,000 templates.
    for (auto _ : state)
        found = galleryResults(index, GalleryIndustryFilter::all(), QStringLiteral("e"), collator)
                    .size();
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_ResultsWorstQuery)->Unit(benchmark::kMicrosecond);

// The industry holds templates 3, 23, 43 and so on up to 1983, 100 in all, so this shows the cost
// when the filter rather than the text narrows the catalogue.
void BM_BlankQueryOneIndustry(benchmark::State &state)
{
    const TemplateIndex index = catalogue();
    const QCollator collator = galleryCollator();
    for (auto _ : state) {
        benchmark::DoNotOptimize(galleryResults(
            index, GalleryIndustryFilter::industry("industry-3"), QString(), collator));
    }
}
BENCHMARK(BM_BlankQueryOneIndustry)->Unit(benchmark::kMicrosecond);

// The model's whole keystroke: results, cards and the grid's rows, with the catalogue cached in a
// real store (fetched once from a loopback service).
void BM_ModelKeystroke(benchmark::State &state)
{
    // The library may call this function several times while it settles the number of iterations;
    // each call builds its own directory, service and store, outside the timed loop.
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
    UserDefaults defaults(dir.filePath("defaults.ini"));
    test::FakeService service;
    service.on("GET", "/api/templates", test::FakeReply::json(200, catalogueJson()));
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    VeskoUser user;
    user.id = "u-1";
    user.email = "ada@example.com";
    WorkspaceStore store(user, QStringLiteral("token"), APIConfiguration { service.baseUrl() },
                         environment);
    // The catalogue has to be in the store before the loop, or the first keystrokes would run on
    // an empty gallery.
    QCoro::waitFor(store.loadTemplateIndex());
    TemplateGalleryModel gallery;
    gallery.setStore(&store);
    gallery.setColumnCount(3);
    int step = 0;
    for (auto _ : state) {
        // Here one iteration is one keystroke. The index wraps from "sales ca" back to "s", so the
        // query differs from the one before it each time and the model has a real change to work
        // on.
        gallery.setQuery(QString::fromLatin1(kTyped[step++ % std::size(kTyped)]));
        benchmark::DoNotOptimize(gallery.resultCount());
    }
}
BENCHMARK(BM_ModelKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The application comes first: it takes Qt's own options out of the arguments before the
    // benchmark library reads the rest, and the model benchmark needs it for its event loop.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
