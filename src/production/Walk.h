#pragma once

#include <cstdint>

#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"
#include "platform/engine/Watched.h"

class Node;

// Moves `body` in its parent's space straight toward `point`, every frame by frame time × `speed`
// (as it stands on each frame, in canvas units a second), ending exactly on it. A walker with no
// speed is put where it was going, with a logged error, rather than standing for ever. The walk is
// planned ahead: it sleeps until the frame it arrives on and the scene shows it on its way
// meanwhile; a change of speed or of frame time wakes it to go on from where the frames so far have
// put it.
Task WalkTo(Node& body, Vec2 point, const Watched<float>& speed);

// One frame of a walk from `at`, `step` canvas units toward `point`; true once it stands there.
bool WalkStep(Vec2& at, Vec2 point, float step);
// The frames a walk from `from` to `point` at `step` a frame takes, as WalkStep frame after frame
// would count them (at least 1); 0 when the step is too small to plan.
std::uint64_t WalkFrames(Vec2 from, Vec2 point, float step);
