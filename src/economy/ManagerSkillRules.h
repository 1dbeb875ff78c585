#pragma once

#include "economy/Enums.h"

// Which skills a manager may have at each kind of station; a skill drawn for a station that cannot
// use it is drawn again. An unknown location accepts any skill.
inline bool IsSkillAllowedAt(Location location, ManagerSkill skill) {
    switch (location) {
        case Location::Kitchen:
            return skill == ManagerSkill::UpgradeCost || skill == ManagerSkill::WalkingSpeed ||
                   skill == ManagerSkill::CookingSpeed;
        case Location::Elevator:
            return skill == ManagerSkill::UpgradeCost || skill == ManagerSkill::LoadingSpeed ||
                   skill == ManagerSkill::MovementSpeed || skill == ManagerSkill::LoadExpansion;
        case Location::Restaurant:
            return skill == ManagerSkill::UpgradeCost || skill == ManagerSkill::WalkingSpeed ||
                   skill == ManagerSkill::LoadingSpeed || skill == ManagerSkill::LoadExpansion;
    }
    return true;
}
