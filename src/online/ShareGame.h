#pragma once

#include "platform/engine/Controller.h"

// A share button's behaviour: shares the player's referral link with the share message.
class ShareGame : public Controller {
public:
    void ShareGameLink();
};
