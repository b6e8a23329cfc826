#pragma once

namespace vesko {

// The cubic timing curves that animations drawn frame by frame share, and the loops built on
// them. Each curve maps x (clamped to 0…1) to the curve's y; the ends are fixed at (0, 0) and
// (1, 1). They allocate nothing.
double solveCubicCurve(double x1, double y1, double x2, double y2, double x);
// Ease-in-out (0.42, 0, 0.58, 1): pulses, breathing, typing dots, bars.
double solveTimingCurve(double x);
// Ease (0.25, 0.1, 0.25, 1): thinking dots, streaming cursor.
double solveEaseCurve(double x);

// The fraction of `period` that `t` has gone through, in [0, 1), also for negative t.
double phaseOf(double t, double period);
// Rises from 0 to 1 through `curve` over the first half period and falls back over the second.
double easedPingPong(double t, double period, double (*curve)(double));

} // namespace vesko
