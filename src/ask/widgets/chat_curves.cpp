#include "ask/widgets/chat_curves.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vesko {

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
