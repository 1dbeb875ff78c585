#include "production/Walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"

namespace {

// Longer walks than this many frames are stepped frame by frame instead of planned.
constexpr double kMostPlannedFrames = 1e7;
// How far the float steps may drift from the straight line, in steps, per frame and unit of
// distance from the origin: a few roundings of a float each frame, with room to spare.
constexpr double kDriftPerFrame = 16.0 * std::numeric_limits<float>::epsilon();

}  // namespace

bool WalkStep(Vec2& at, Vec2 point, float step) {
    Vec2 towards = point - at;
    float left = std::hypot(towards.x, towards.y);
    at = step >= left ? point : at + towards * (step / left);
    return at == point;
}

std::uint64_t WalkFrames(Vec2 from, Vec2 point, float step) {
    if (from == point) {
        return 0;
    }
    if (!(step > 0.0f)) {
        return 0;
    }
    Vec2 towards = point - from;
    double distance = std::hypot(static_cast<double>(towards.x), static_cast<double>(towards.y));
    double steps = distance / static_cast<double>(step);
    if (!(steps < kMostPlannedFrames)) {
        return 0;
    }
    // On the straight line the walk arrives on the first frame whose step covers what is left:
    // frame ceil(distance / step). Only near a whole number can the floats' rounding decide
    // otherwise, and there the frames are counted as they come.
    double reach = std::max({std::fabs(from.x), std::fabs(from.y), std::fabs(point.x), std::fabs(point.y)}) +
                   distance;
    double drift = 1e-6 + (steps + 2.0) * kDriftPerFrame * (reach / static_cast<double>(step) + 1.0);
    double whole = std::round(steps);
    if (std::fabs(steps - whole) > drift) {
        return static_cast<std::uint64_t>(std::max(1.0, std::ceil(steps)));
    }
    Vec2 at = from;
    std::uint64_t frames = 1;
    while (!WalkStep(at, point, step)) {
        ++frames;
    }
    return frames;
}

Task WalkTo(Node& body, Vec2 point, const Watched<float>& speed) {
    while (body.localPosition() != point) {
        Scene* scene = body.scene();
        // The plan assumes the frames go on as long as the last one.
        const double delta = scene != nullptr ? scene->deltaTime() : 0.0;
        const float planned = speed;
        const float step = static_cast<float>(delta) * planned;
        const Vec2 from = body.localPosition();
        std::uint64_t frames = WalkFrames(from, point, step);
        MotionShown shown;
        if (frames > 1 && scene != nullptr) {
            scene->ShowMotion(body, from, point, step);
            shown = {scene, &body};
        }
        auto changed = [&speed, planned] { return speed.value() != planned; };
        std::uint64_t passed =
            co_await WaitFramesUnlessWatched(std::max<std::uint64_t>(frames, 1), delta, changed);
        shown.End();
        scene = body.scene();
        if (!(speed > 0.0f)) {
            Log::Get().error("{0} walks at {1} units a second; it is put where it was going", body.name(),
                             speed.value());
            body.SetLocalPosition(point);
            break;
        }
        const double now = scene != nullptr ? scene->deltaTime() : 0.0;
        if (frames > 0 && passed == frames && speed == planned && now == delta) {
            // The plan held to its end: this frame's step is the one that arrives.
            body.SetLocalPosition(point);
            break;
        }
        // The frames before this one went as planned; this one steps as the frame and speed now say.
        Vec2 at = from;
        for (std::uint64_t i = 1; i < passed && !WalkStep(at, point, step); ++i) {
        }
        WalkStep(at, point, static_cast<float>(now) * speed);
        body.SetLocalPosition(at);
    }
}
