/*
 * Turns ranks and skills into the English words the fairy lists show. Both functions are plain
 * lookups without state.
 */
#include "upgrades/FairyTexts.h"

#include <string>

std::string RankName(Experience experience) {
    switch (experience) {
        case Experience::Junior: return "Junior";
        case Experience::Senior: return "Senior";
        case Experience::Expert: return "Expert";
        case Experience::Master: return "Master";
    }
    // Reached only by a value outside the four ranks.
    return "";
}

std::string EffectText(ManagerSkill skill, int strength, EffectWording wording) {
    const std::string value = std::to_string(strength);
    switch (skill) {
        case ManagerSkill::UpgradeCost:
            // The wording matters for this skill alone. A strength of 3 in loading speed gives "x3
            // Loading Speed" in both places.
            return "-" + value + (wording == EffectWording::Sale ? " Upgrade Cost" : "% Upgrade Cost");
        case ManagerSkill::WalkingSpeed: return "x" + value + " Walking Speed";
        case ManagerSkill::CookingSpeed: return "x" + value + " Harvest Speed";
        case ManagerSkill::LoadingSpeed: return "x" + value + " Loading Speed";
        case ManagerSkill::MovementSpeed: return "x" + value + " Movement Speed";
        case ManagerSkill::LoadExpansion: return "x" + value + " Load Expansion";
    }
    return "";
}
