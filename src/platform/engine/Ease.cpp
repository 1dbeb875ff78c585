/*
 * Turns linear tween progress into eased progress. Evaluate answers both ends itself and passes
 * Shape a t strictly between 0 and 1, a range the formulas lean on: the square roots of the Circ
 * cases would have no real value outside it. No state is kept, so equal arguments give equal
 * results.
 */
#include "platform/engine/Ease.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// Four parabolas of equal steepness. Since n is d squared, the first reaches 1 at t = 1/d; the
// later ones start and end at 1 and dip to 0.75, 0.9375 and 0.984375. For t = 0.5 the second
// applies: 0.5 - 1.5/2.75 is about -0.0455, giving 0.765625.
double OutBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) {
        return n * t * t;
    }
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double Shape(Ease ease, double t) {
    using std::numbers::pi;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0 - std::cos(t * pi / 2.0);
    case Ease::OutSine:
        return std::sin(t * pi / 2.0);
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1.0) / 2.0;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::InOutQuad:
        // The halves meet at 0.5; t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
        return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0 - std::pow(1.0 - t, 3.0);
    case Ease::InOutCubic:
        return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    case Ease::InCirc:
        return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Ease::InOutCirc:
        return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                       : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2.0)) + 1.0) / 2.0;
    case Ease::InBack:
        // Dips below 0 first: t = 0.5 gives about -0.088.
        return (kBack + 1.0) * t * t * t - kBack * t * t;
    case Ease::OutBack:
        return 1.0 + (kBack + 1.0) * std::pow(t - 1.0, 3.0) + kBack * std::pow(t - 1.0, 2.0);
    case Ease::InOutBack:
        return t < 0.5 ? (std::pow(2.0 * t, 2.0) * ((kBackInOut + 1.0) * 2.0 * t - kBackInOut)) / 2.0
                       : (std::pow(2.0 * t - 2.0, 2.0) * ((kBackInOut + 1.0) * (t * 2.0 - 2.0) + kBackInOut) + 2.0) / 2.0;
    case Ease::InBounce:
        return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached when ease holds none of the listed values; progress then stays linear.
    return t;
}

}  // namespace

double Evaluate(Ease ease, double t) {
    // The ends are pinned so that a finished tween lands exactly on its end (or start) value.
    if (!(t > 0.0)) {
        // NaN ends up here too, because the negated comparison holds for it.
        return 0.0;
    }
    if (t >= 1.0) {
        return 1.0;
    }
    return Shape(ease, t);
}
