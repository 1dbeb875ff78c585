#pragma once

#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"

class Node;

// Moves `body` in its parent's space straight toward `point`, every frame by frame time × `speed`
// (read each frame, in canvas units a second), ending exactly on it. A walker with no speed is put
// where it was going, with a logged error, rather than standing for ever.
Task WalkTo(Node& body, Vec2 point, const float& speed);
