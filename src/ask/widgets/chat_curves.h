#pragma once

#include "design/easing_curves.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vesko {

// The cubic timing curves of the chat and dictation widgets beyond the design kit's, on its
// solver. Each maps x (clamped to 0…1) to the curve's y; the ends are fixed at (0, 0) and (1, 1).
// (0.45, 0.05, 0.55, 0.95): the spinner's turn.
double solveSpinnerTurnCurve(double x);
// (0.4, 0, 0.2, 1): the thinking shimmer's sweep.
double solveShimmerCurve(double x);
// (0.25, 0.46, 0.45, 0.94): the listening ripple.
double solveRippleCurve(double x);

// A straight blend of two 0xRRGGBB colours, t clamped to 0…1; the same in both appearances.
QColor mixHexColors(quint32 first, quint32 second, double t);

// How far dot `index` (0…2) of the thinking label has swollen at `t`: 0 at rest, 1 at its peak.
double thinkingDotLevel(double t, int index);

enum class StreamingCursorStyle { drawer, tab };
double streamingCursorOpacity(StreamingCursorStyle style, double t);

// The listening ripple at `t`: `progress` runs 0…1 over 1.05 s of each 1.5 s, then rests at 1;
// `growth` is how far (pt) the ring reaches beyond the button.
struct ListeningRipple
{
    double progress = 1;
    double growth = 0;
};
ListeningRipple listeningRipple(double t);

// Seconds since 2001-01-01 00:00:00 UTC on a clock that never steps: the wall time when the
// process first asked, plus monotonic time since. Every animated widget reads it, so all
// instances of a widget run in the same phase.
double frameSeconds();

// The frame clock and the curves for views. A view that animates holds a FrameAnimation that
// runs only while it animates (and not under reduce motion) and reads `now()` on each frame.
class FrameClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static FrameClock *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE double now() const { return frameSeconds(); }
    Q_INVOKABLE double phase(double t, double period) const { return phaseOf(t, period); }
    // curve: "timing", "ease".
    Q_INVOKABLE double pingPong(double t, double period, const QString &curve) const;
    Q_INVOKABLE double timingCurve(double x) const { return solveTimingCurve(x); }
    Q_INVOKABLE double easeCurve(double x) const { return solveEaseCurve(x); }
    Q_INVOKABLE double spinnerTurn(double t) const;
    Q_INVOKABLE double shimmer(double t) const;
    Q_INVOKABLE QColor mix(double first, double second, double t) const
    {
        return mixHexColors(quint32(first), quint32(second), t);
    }
    Q_INVOKABLE double thinkingDot(double t, int index) const { return thinkingDotLevel(t, index); }
    // style: "drawer" or "tab".
    Q_INVOKABLE double cursorOpacity(const QString &style, double t) const;
    Q_INVOKABLE double rippleProgress(double t) const { return listeningRipple(t).progress; }
    Q_INVOKABLE double rippleGrowth(double t) const { return listeningRipple(t).growth; }
};

} // namespace vesko
