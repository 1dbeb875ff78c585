#pragma once

#include <string>

#include "economy/Enums.h"

// The words the fairy lists print for a rank and a skill, shared by the overview, the hiring list
// and the sale confirmation.

// "Junior", "Senior", "Expert" or "Master".
std::string RankName(Experience experience);

// Where a skill's strength is printed.
enum class EffectWording {
    // In the lists: "-20% Upgrade Cost", "x2 Walking Speed".
    List,
    // In the sale confirmation, whose upgrade line has no percent sign: "-20 Upgrade Cost".
    Sale,
};

// The skill's strength with its words around it.
std::string EffectText(ManagerSkill skill, int strength, EffectWording wording = EffectWording::List);
