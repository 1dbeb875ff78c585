#pragma once

// The shape of a tween's progress over time.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased progress for a linear progress t, clamped to [0, 1]: exactly 0 at 0 and 1 at 1,
// in between possibly outside [0, 1] (the Back easings overshoot).
double Evaluate(Ease ease, double t);
