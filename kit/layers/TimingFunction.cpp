/*
 * Evaluates cubic Bézier pacing curves. evaluate solves the x polynomial for the parameter t that
 * gives the elapsed fraction, then reads progress from the y polynomial at that same t. Named
 * curves are fixed control points. cubic clamps only the x values, which keeps x(t) rising from 0
 * to 1, so one t answers each x.
 */
#include "kit/layers/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// One coordinate of the Bézier with end points 0 and 1 at parameter t.
double bezier(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// The derivative of bezier with respect to t, used as the divisor of each Newton step.
double bezierSlope(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

TimingFunction TimingFunction::linear() {
    return {0, 0, 1, 1};
}
TimingFunction TimingFunction::easeIn() {
    return {0.42, 0, 1, 1};
}
TimingFunction TimingFunction::easeOut() {
    return {0, 0, 0.58, 1};
}
TimingFunction TimingFunction::easeInEaseOut() {
    return {0.42, 0, 0.58, 1};
}
TimingFunction TimingFunction::defaultCurve() {
    return {0.25, 0.1, 0.25, 1};
}

TimingFunction TimingFunction::cubic(double x1, double y1, double x2, double y2) {
    return {std::clamp(x1, 0.0, 1.0), y1, std::clamp(x2, 0.0, 1.0), y2};
}

double TimingFunction::evaluate(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    // When both control points lie on the diagonal, y(t) equals x(t) and the curve is the
    // identity. linear() is such a curve.
    if (x1_ == y1_ && x2_ == y2_) return x;
    // At t = 0 and t = 1 the curve passes through (0, 0) and (1, 1), so the ends need no solve.
    if (x == 0 || x == 1) return x;
    // Solve bezierX(t) = x: Newton steps from a good start, bisection when the slope is flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(x1_, x2_, t) - x;
        if (std::fabs(error) < 1e-9) return bezier(y1_, y2_, t);
        double slope = bezierSlope(x1_, x2_, t);
        // A near-flat slope would throw t far off the curve, so bisection takes over.
        if (std::fabs(slope) < 1e-6) break;
        t -= error / slope;
        // A step outside 0...1 has left the curve's domain.
        if (t < 0 || t > 1) break;
    }
    // Bisection starts again from t = x over all of 0...1 and halves the bracket each step. If the
    // 60 steps run out without meeting the tolerance, the last midpoint is used.
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        double value = bezier(x1_, x2_, t);
        if (std::fabs(value - x) < 1e-10) break;
        if (value < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return bezier(y1_, y2_, t);
}

} // namespace kit
