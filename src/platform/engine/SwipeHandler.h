#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/SwipeDirection.h"

// Answers a sideways swipe (or arrow key) while its node is shown: the scene hands each swipe to
// the topmost shown handler only, as it does the Back key, so a page view under a popup keeps still.
class SwipeHandler : public Component {
public:
    Event<SwipeDirection> onSwipe;
};
