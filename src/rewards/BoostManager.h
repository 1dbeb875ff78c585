#pragma once

#include "platform/engine/Singleton.h"

// The income boosts of the world being played: what multiplies every sale at the silo.
class BoostManager : public Singleton<BoostManager> {
public:
    // The current income multiplier; 1 without boosts.
    int totalEffective = 1;
};
