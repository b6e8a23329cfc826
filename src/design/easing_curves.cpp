#include "design/easing_curves.h"

#include <algorithm>
#include <cmath>

namespace vesko {

double solveCubicCurve(double x1, double y1, double x2, double y2, double x)
{
    x = std::clamp(x, 0.0, 1.0);
    const double cx = 3 * x1;
    const double bx = 3 * x2 - 6 * x1;
    const double ax = 1 - cx - bx;
    const double cy = 3 * y1;
    const double by = 3 * y2 - 6 * y1;
    const double ay = 1 - cy - by;
    const auto curveX = [&](double u) { return ((ax * u + bx) * u + cx) * u; };
    const auto curveY = [&](double u) { return ((ay * u + by) * u + cy) * u; };
    const auto slopeX = [&](double u) { return (3 * ax * u + 2 * bx) * u + cx; };

    double u = x;
    for (int round = 0; round < 8; ++round) {
        const double d = curveX(u) - x;
        if (std::abs(d) < 0.00001)
            return curveY(u);
        const double slope = slopeX(u);
        if (std::abs(slope) < 0.000001)
            break;
        u -= d / slope;
    }
    double lo = 0;
    double hi = 1;
    u = x;
    for (int round = 0; round < 20; ++round) {
        const double value = curveX(u);
        if (std::abs(value - x) < 0.00001)
            break;
        if (x > value)
            lo = u;
        else
            hi = u;
        u = (lo + hi) / 2;
    }
    return curveY(u);
}

double solveTimingCurve(double x)
{
    return solveCubicCurve(0.42, 0, 0.58, 1, x);
}

double solveEaseCurve(double x)
{
    return solveCubicCurve(0.25, 0.1, 0.25, 1, x);
}

double phaseOf(double t, double period)
{
    double p = std::fmod(t, period) / period;
    if (p < 0)
        p += 1;
    return p >= 1 ? 0 : p;
}

double easedPingPong(double t, double period, double (*curve)(double))
{
    const double p = phaseOf(t, period);
    return p < 0.5 ? curve(2 * p) : 1 - curve(2 * p - 1);
}

} // namespace vesko
