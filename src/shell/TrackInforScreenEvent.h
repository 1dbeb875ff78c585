#pragma once

#include <string>

#include "platform/engine/Controller.h"

// Bound to the information buttons of the screens: reports which screen's information was opened.
class TrackInforScreenEvent : public Controller {
public:
    void TrackInfoPathEvent(const std::string& screenName);
};
