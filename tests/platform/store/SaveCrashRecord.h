#pragma once

#include <algorithm>

#include "economy/Database.h"

// The record the crash writer stores as its n-th save: it grows with n and every field follows from
// n, so a reader can tell a whole record of some save from a torn or mixed one.
inline void FillSaveCrashRecord(Database& database, int n) {
    database.diamond = n;
    database.cash = n * 1e15 + 0.25;
    database.tutorialCompleted = {n};
    Restaurant& world = database.restaurant.at(0);
    world.kitchen.resize(static_cast<std::size_t>(std::min(n, 1500)));
    for (std::size_t i = 0; i < world.kitchen.size(); ++i) {
        world.kitchen[i] = {static_cast<int>(i) + 1 + n % 7, static_cast<int>(i), static_cast<double>(i) * 1e15 / 3 + n};
    }
    world.profile.resize(static_cast<std::size_t>(std::min(n / 2, 500)));
    for (std::size_t i = 0; i < world.profile.size(); ++i) {
        world.profile[i].price = static_cast<double>(n) + static_cast<double>(i) / 8;
        world.profile[i].lastActive = "2026-12-23T10:04:26+01:00";
    }
}
