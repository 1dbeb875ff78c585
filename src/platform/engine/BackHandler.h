#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// Answers the Back key (the phone's Back, Esc on a desktop) while its node is shown: the scene
// hands each press to the topmost shown handler only, so open popups close topmost first.
class BackHandler : public Component {
public:
    Event<> onBack;
};
