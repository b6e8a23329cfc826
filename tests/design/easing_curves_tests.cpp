#include "design/easing_curves.h"

#include <gtest/gtest.h>

namespace vesko::test {
namespace {

constexpr double kTolerance = 1e-4;

TEST(EasingCurves, EveryCurveIsPinnedAtItsEndsAndClampsOutside)
{
    for (auto curve : { solveTimingCurve, solveEaseCurve }) {
        EXPECT_NEAR(curve(0), 0, kTolerance);
        EXPECT_NEAR(curve(1), 1, kTolerance);
        EXPECT_EQ(curve(-3), curve(0));
        EXPECT_EQ(curve(7.5), curve(1));
        // Rising all the way: a wrong polynomial or a diverging search shows as a dip.
        double last = 0;
        for (int i = 1; i <= 100; ++i) {
            const double y = curve(i / 100.0);
            EXPECT_GE(y, last - 1e-6) << i;
            last = y;
        }
    }
}

TEST(EasingCurves, KnownPoints)
{
    struct Case
    {
        double (*curve)(double);
        double x;
        double y;
    };
    // Symmetric ease-in-out meets the diagonal in the middle; the others from their control
    // points, solved independently.
    const Case cases[] = {
        { solveTimingCurve, 0.5, 0.5 },
        { solveTimingCurve, 0.25, 0.129164 },
        { solveEaseCurve, 0.5, 0.802403 },
        { solveEaseCurve, 0.25, 0.409500 },
        { [](double x) { return solveCubicCurve(0.45, 0.05, 0.55, 0.95, x); }, 0.5, 0.5 },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.curve(c.x), c.y, 1e-3) << c.x;
}

TEST(EasingCurves, PhaseAndPingPong)
{
    struct Case
    {
        const char *name;
        double t;
        double period;
        double expected;
    };
    const Case phases[] = {
        { "a quarter into the second period", 2.5, 2, 0.25 },
        { "negative times count back from the end", -0.5, 2, 0.75 },
        { "a whole number of periods starts again", 4, 2, 0 },
    };
    for (const Case &c : phases)
        EXPECT_DOUBLE_EQ(phaseOf(c.t, c.period), c.expected) << c.name;

    const Case pingPongs[] = {
        { "rests at the start", 0, 2, 0 },
        { "peaks at half the period", 1, 2, 1 },
        { "halfway up at a quarter", 0.5, 2, 0.5 },
        { "halfway down at three quarters", 1.5, 2, 0.5 },
        { "back down at the end", 1.9999999, 2, 0 },
        { "negative times run the same loop", -0.5, 2, 0.5 },
        // Seconds since 2001 are large; the phase must stay exact there too.
        { "large times", 787'000'000.0 + 1, 2, 1 },
    };
    for (const Case &c : pingPongs)
        EXPECT_NEAR(easedPingPong(c.t, c.period, solveTimingCurve), c.expected, kTolerance)
            << c.name;
}

} // namespace
} // namespace vesko::test
