#include "act/plan_directory_loader.h"
#include "plan_directory_gate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <variant>

using namespace vesko;
using namespace vesko::test;
using namespace Qt::StringLiterals;

namespace {

// The loader follows this key (none when empty).
struct Follow
{
    const char *key;
};
// The gate answers its n-th load, with a directory or as a failure.
struct Answer
{
    int call;
    bool loads;
};
using Step = std::variant<Follow, Answer>;

struct Row
{
    const char *name;
    QList<Step> steps;
    QStringList loads; // the connection ids the loads asked for, in order
    const char *last = ""; // the connection of the kept directory; empty for none
    const char *failedFor = ""; // empty for none
};

TEST(PlanDirectoryLoaderTest, StatesFollowTheKeyLoadsAndCancellations)
{
    const QList<Row> rows {
        { "no key loads nothing", { Follow { "" } }, {} },
        { "a key loads once",
          { Follow { "a" }, Follow { "a" }, Answer { 0, true } },
          { u"a"_s },
          "a" },
        { "a success after the key went is kept",
          { Follow { "a" }, Follow { "" }, Answer { 0, true } },
          { u"a"_s },
          "a" },
        { "a failure after the key went is not recorded",
          { Follow { "a" }, Follow { "" }, Answer { 0, false } },
          { u"a"_s } },
        { "coming back retries; a failure keeps the last directory",
          { Follow { "a" }, Answer { 0, true }, Follow { "" }, Follow { "a" },
            Answer { 1, false } },
          { u"a"_s, u"a"_s },
          "a",
          "a" },
        { "a success clears its own connection's failure",
          { Follow { "a" }, Answer { 0, false }, Follow { "" }, Follow { "a" },
            Answer { 1, true } },
          { u"a"_s, u"a"_s },
          "a" },
        { "a success for another connection leaves the failure",
          { Follow { "b" }, Answer { 0, false }, Follow { "a" }, Answer { 1, true } },
          { u"b"_s, u"a"_s },
          "a",
          "b" },
        { "a moved key cancels the load it replaces",
          { Follow { "a" }, Follow { "b" }, Answer { 0, false }, Answer { 1, true } },
          { u"a"_s, u"b"_s },
          "b" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DirectoryGate gate;
        ActPlanDirectoryLoader loader(nullptr);
        loader.setSource(gate.source());
        int changes = 0;
        QObject::connect(&loader, &ActPlanDirectoryLoader::changed, [&] { ++changes; });
        int answers = 0;
        for (const Step &step : row.steps) {
            if (const auto *follow = std::get_if<Follow>(&step)) {
                const QString key = QLatin1String(follow->key);
                loader.follow(key.isEmpty() ? std::nullopt : std::optional(key));
            } else {
                const auto &answer = std::get<Answer>(step);
                gate.answer(answer.call,
                            answer.loads ? std::optional(directoryOf({ { "T1", "Core" } }, {}))
                                         : std::nullopt);
                ++answers;
            }
        }
        QStringList asked;
        for (const auto &call : gate.calls)
            asked.append(call->id);
        EXPECT_EQ(asked, row.loads);
        const QString last = QLatin1String(row.last);
        EXPECT_EQ(loader.last() ? loader.last()->connectionId : QString(), last);
        if (!last.isEmpty()) {
            ASSERT_TRUE(loader.directory(last));
            EXPECT_EQ(loader.directory(last)->targets.size(), 1);
            EXPECT_FALSE(loader.directory(u"other"_s));
        }
        const QString failedFor = QLatin1String(row.failedFor);
        EXPECT_EQ(loader.failedFor().value_or(QString()), failedFor);
        EXPECT_EQ(loader.failed(u"a"_s), failedFor == u"a"_s);
        EXPECT_LE(changes, answers) << "only an answer that lands announces a change";
    }
}

TEST(PlanDirectoryLoaderTest, WithoutASourceOrConnectionsNothingLoads)
{
    ActPlanDirectoryLoader loader(nullptr);
    loader.follow(u"a"_s);
    EXPECT_FALSE(loader.last());
    EXPECT_FALSE(loader.failedFor());
}

} // namespace
