#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace vesko::test {

// True inside scripts/test-env, which starts every real component the tests need.
inline bool insideTestEnvironment()
{
    return qEnvironmentVariable("VESKO_TEST_ENV") == QLatin1String("1");
}

} // namespace vesko::test

// Ends the current test when a real component is missing: as a failure inside scripts/test-env,
// where it must be there (so CI cannot pass without it), and as a skip elsewhere, so that a bare
// `ctest` on a developer's machine still runs everything else.
#define VESKO_REQUIRE_COMPONENT(present, what)                                                     \
    do {                                                                                           \
        if (!(present)) {                                                                          \
            if (::vesko::test::insideTestEnvironment())                                            \
                FAIL() << (what) << " is missing inside scripts/test-env";                         \
            else                                                                                   \
                GTEST_SKIP() << (what) << " is missing; run through scripts/test-env";             \
        }                                                                                          \
    } while (false)
