#include "ask/widgets/chat_curves.h"

#include <QDateTime>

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
double solveSpinnerTurnCurve(double x)
{
    return solveCubicCurve(0.45, 0.05, 0.55, 0.95, x);
}
double solveShimmerCurve(double x)
{
    return solveCubicCurve(0.4, 0, 0.2, 1, x);
}
double solveRippleCurve(double x)
{
    return solveCubicCurve(0.25, 0.46, 0.45, 0.94, x);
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

QColor mixHexColors(quint32 first, quint32 second, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [&](int shift) {
        const double a = double((first >> shift) & 0xFF) / 255.0;
        const double b = double((second >> shift) & 0xFF) / 255.0;
        return a + (b - a) * t;
    };
    return QColor::fromRgbF(float(channel(16)), float(channel(8)), float(channel(0)), 1.0f);
}

double thinkingDotLevel(double t, int index)
{
    const double q = phaseOf(t - 0.2 * index, 1.4);
    if (q < 0.2)
        return 0;
    if (q < 0.5)
        return solveEaseCurve((q - 0.2) / 0.3);
    if (q < 0.8)
        return 1 - solveEaseCurve((q - 0.5) / 0.3);
    return 0;
}

double streamingCursorOpacity(StreamingCursorStyle style, double t)
{
    if (style == StreamingCursorStyle::drawer)
        return 1 - easedPingPong(t, 0.8, solveEaseCurve);
    return 0.15 + 0.85 * easedPingPong(t, 1.6, solveEaseCurve);
}

ListeningRipple listeningRipple(double t)
{
    const double p = phaseOf(t, 1.5);
    if (p >= 0.7)
        return {};
    const double y = solveRippleCurve(p / 0.7);
    return { y, 8 * y };
}

double frameSeconds()
{
    // 2001-01-01 00:00:00 UTC in Unix seconds.
    static constexpr double kReference = 978307200.0;
    static const double start = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReference;
    static const QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return start + double(monotonic.nsecsElapsed()) / 1e9;
}

FrameClock *FrameClock::create(QQmlEngine *, QJSEngine *)
{
    return new FrameClock;
}

double FrameClock::pingPong(double t, double period, const QString &curve) const
{
    return easedPingPong(t, period,
                         curve == QLatin1String("ease") ? solveEaseCurve : solveTimingCurve);
}

double FrameClock::spinnerTurn(double t) const
{
    return solveSpinnerTurnCurve(phaseOf(t, 1.15));
}

double FrameClock::shimmer(double t) const
{
    return solveShimmerCurve(phaseOf(t, 2.0));
}

double FrameClock::cursorOpacity(const QString &style, double t) const
{
    return streamingCursorOpacity(style == QLatin1String("drawer") ? StreamingCursorStyle::drawer
                                                                   : StreamingCursorStyle::tab,
                                  t);
}

} // namespace vesko
