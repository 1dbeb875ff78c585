#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "economy/Database.h"

// The byte in RichSave that is not UTF-8, and what the writer puts in its place (U+FFFD).
inline constexpr const char* kRichSaveBadText = "bad \xFF byte";
inline constexpr const char* kRichSaveBadTextAsWritten = "bad \xEF\xBF\xBD byte";

// A save that reaches every corner of the format: three worlds, the extremes of each number, every
// member of every enumeration, and texts that need escaping. tests/economy/data/rich_save.json holds
// this record in the save format byte for byte; players' saves are in that format, so it never changes.
inline Database RichSave() {
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    constexpr double kDoubleMax = std::numeric_limits<double>::max();
    constexpr double kSmallestDenormal = std::numeric_limits<double>::denorm_min();

    Database database;
    database.cash = kDoubleMax;
    database.diamond = kIntMin;
    database.targetRestaurant = 2;
    database.item = {{3600, 2, 0}, {-1, kIntMin, kIntMax}, {kIntMax, 0, 1}};
    database.freeCashData = {false, 7, "2026-03-29T01:59:59+01:00", "\"quoted\" \\back\\ /slash/ tab\t new\nline \x01\x1F\x7F"};
    database.soundSetting = {true, false};
    database.tutorialCompleted = {1, -1, 0, kIntMax, kIntMin};

    Restaurant first;
    first.idleCash = -0.0;
    first.dateTime = "2026-12-23T10:04:26+01:00";
    first.boost = {-5, {{900, 2, 899}, {kIntMax, kIntMin, 0}, {0, 0, 0}}};
    first.barrier = {BarrierState::Process, 3599, 10};
    first.elevator = {kIntMax, kSmallestDenormal};
    first.restaurant.level = 1;
    const double amounts[] = {0.0,
                              -0.0,
                              0.1 + 0.2,
                              1e15 / 3.0,
                              123456789012345678.0,
                              9007199254740993.0,
                              1e21,
                              1e-7,
                              100.0,
                              1.5e-300,
                              kSmallestDenormal,
                              std::numeric_limits<double>::min(),
                              std::nextafter(1.0, 2.0),
                              1e300,
                              5e-324,
                              1.7976931348623157e308};
    int floor = 0;
    for (double cash : amounts) {
        first.kitchen.push_back({floor + 1, floor, cash});
        ++floor;
    }
    first.kitchen.push_back({kIntMax, kIntMax, 2.5});
    // Every member of every enumeration, each fairy on a branch that exists.
    for (int i = 0; i < 12; ++i) {
        ManagerProfile profile;
        profile.assign = i % 2 == 0;
        profile.price = i == 0 ? kDoubleMax : 4.2e16 * (i + 1) / 3.0;
        profile.kitchenFloor = i;
        profile.remainingTime = i == 1 ? kIntMin : i * 37;
        profile.lastActive = "2026-12-23T10:0" + std::to_string(i % 10) + ":26+01:00";
        profile.location = static_cast<Location>(i % 3);
        profile.skill = static_cast<ManagerSkill>(i % 6);
        profile.state = static_cast<ManagerState>(i % 3);
        profile.experience = static_cast<Experience>(i % 4);
        first.profile.push_back(profile);
    }
    first.profile[3].lastActive = "caf\xC3\xA9 \xE6\x9E\x9C\xE6\xA0\x91 \xF0\x9F\x8D\x8E \xE2\x80\xA8";
    first.kitchenRecruitment = 7;
    first.elevatorRecruitment = 0;
    first.restaurantRecruitment = kIntMax;

    Restaurant second;
    second.idleCash = 5e-324;
    second.barrier = {BarrierState::Unlocked, kIntMin, 0};
    second.elevator = {1, -0.0};
    second.restaurant.level = kIntMax;
    // Assigned away from the branches, so the missing branch 99 is no fault.
    second.profile.push_back({true, -0.0, 99, 0, kRichSaveBadText, Location::Elevator, ManagerSkill::LoadingSpeed,
                              ManagerState::Boosting, Experience::Expert});
    second.profile.push_back({false, 1e-300, 0, kIntMax, "", Location::Kitchen, ManagerSkill::UpgradeCost,
                              ManagerState::Ready, Experience::Junior});

    Restaurant third;
    third.idleCash = 1.7976931348623157e308;
    third.dateTime = "2027-01-01T00:00:00-09:30";
    third.barrier = {BarrierState::Locked, 0, 5};
    third.kitchen.push_back({1, 0, 2.2250738585072014e-308});
    third.boost.boostRemaining = kIntMax;

    database.restaurant = {first, second, third};
    return database;
}
