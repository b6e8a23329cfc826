#include "service_test_support.h"

#include "service/service_errors.h"
#include "service/service_outcome.h"

#include <QCoro/QCoroTimer>

using namespace vesko;
using namespace vesko::test;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<int> answering(std::exception_ptr error)
{
    // A suspension first, as a real call has, so the outcome is had across a resumption.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (error)
        std::rethrow_exception(error);
    co_return 42;
}

QCoro::Task<> finishing(std::exception_ptr error)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (error)
        std::rethrow_exception(error);
}

} // namespace

TEST(ServiceOutcome, KeepsTheValueOrWhatTheCallThrewAndKnowsACancellation)
{
    const struct
    {
        const char *name;
        std::exception_ptr thrown;
        bool failed;
        bool cancelled;
    } cases[] = {
        { "succeeds", nullptr, false, false },
        { "cancelled", std::make_exception_ptr(CancellationError()), true, true },
        { "offline", std::make_exception_ptr(VeskoAPIError::offline()), true, false },
        { "server", std::make_exception_ptr(VeskoServerError(500, u"boom"_s, u"Broke"_s)), true,
          false },
        { "anything", std::make_exception_ptr(std::runtime_error("odd")), true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceOutcome<int> value = await(outcomeOf(answering(c.thrown)));
        EXPECT_EQ(value.failed(), c.failed);
        EXPECT_EQ(value.cancelled(), c.cancelled);
        EXPECT_EQ(value.value, c.failed ? std::nullopt : std::optional(42));
        EXPECT_EQ(value.error, c.thrown);

        const ServiceOutcome<void> done = await(outcomeOf(finishing(c.thrown)));
        EXPECT_EQ(done.failed(), c.failed);
        EXPECT_EQ(done.cancelled(), c.cancelled);
        EXPECT_EQ(done.error, c.thrown);
    }
}
