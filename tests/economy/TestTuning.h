/*
 * Supplies tests with one small tuning text and a function that turns it into a Configuration
 * through the real JSON reader. Tests that need a valid configuration call TestTuning(), while
 * tests of the reader parse kTestTuningJson themselves, change one value and feed the result back
 * to Configuration::FromJson. The text must therefore pass validation as it stands, or a rejected
 * variant would prove nothing about the value that was changed. Its parts depend on one another:
 * maxFloor 12 with barrierStep 5 puts barriers at 5 and 10, which is why barrier holds two
 * entries.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "economy/Configuration.h"

// A small tuning file whose numbers keep the formulas checkable by hand: exact binary factors where
// a test wants round figures (2, 3, 0.5, 1.25, 1.5), and 1.1 and 1.2 where single precision matters.
inline const char* kTestTuningJson = R"({
  "general": {"dataName": "test_save", "startCash": 50, "startDiamond": 7, "idleCashRate": 20,
              "minOfflineTime": 60, "maxOfflineTime": 3600, "crystalFairyUpgreadMultiplier": 2.5},
  "boost": {"boostIncomeDuration": 3600, "boostIncomeEffective": 2, "onlineBoostEffective": 2},
  "kitchen": {
    "maxLevel": 400, "maxFloor": 12, "barrierStep": 5, "baseUnlockPrice": 100, "baseManagerPrice": 1000,
    "minSuperCashUnlock": 3, "maxSuperCashUnlock": 80, "baseCookingTime": 2, "baseWalkingSpeed": 1.5,
    "hireManagerFactor": 2, "unlockPriceFactor": 2, "upgradePriceFactor": 10, "upgradeBonusFactor": 50,
    "unlockBarrierFactor": 3, "transporterCapacityFactor": 0.5,
    "bonusTransporterLevel": [10, 25],
    "bonus": [{"level": 10, "superCash": 5}, {"level": 25, "superCash": 10}, {"level": 50, "superCash": 20}]
  },
  "elevator": {
    "maxLevel": 500, "baseManagerPrice": 2000, "baseUpgradePrice": 40, "loadFactor": 25, "baseLoadingTime": 2,
    "baseMovementSpeed": 1.2, "hireManagerFactor": 3, "upgradePriceFactor": 20, "movementSpeedFactor": 7,
    "upgradeLoadBonusFactor": 100,
    "bonus": [{"level": 5, "superCash": 3}, {"level": 20, "superCash": 6}]
  },
  "restaurant": {
    "maxLevel": 300, "baseManagerPrice": 5000, "baseUpgradePrice": 60, "baseLoadingTime": 3, "baseWalkingSpeed": 2,
    "loadFactor": 50, "hireManagerFactor": 1.5, "upgradePriceFactor": 25, "upgradeLoadBonusFactor": 100,
    "bonusWaiterLevel": [5, 15],
    "bonus": [{"level": 10, "superCash": 4}]
  },
  "freeCash": {"diamondBonus": 5, "watchAdLimited": 3, "cooldownPerAds": 600},
  "barrier": [{"unlockDuration": 60, "diamondToUnlock": 5, "reduceProcessTime": 20},
              {"unlockDuration": 600, "diamondToUnlock": 30, "reduceProcessTime": 120}],
  "skillRate": [
    {"rate": 10, "skill": "WalkingSpeed", "enableSprite": "walk_on", "disableSprite": "walk_off", "cooldownSprite": "walk_wait"},
    {"rate": 10, "skill": "CookingSpeed", "enableSprite": "cook_on", "disableSprite": "cook_off", "cooldownSprite": "cook_wait"},
    {"rate": 10, "skill": 0, "enableSprite": "cost_on", "disableSprite": "cost_off", "cooldownSprite": "cost_wait"},
    {"rate": 10, "skill": "LoadingSpeed", "enableSprite": "load_on", "disableSprite": "load_off", "cooldownSprite": "load_wait"},
    {"rate": 10, "skill": "MovementSpeed", "enableSprite": "move_on", "disableSprite": "move_off", "cooldownSprite": "move_wait"},
    {"rate": 10, "skill": "LoadExpansion", "enableSprite": "more_on", "disableSprite": "more_off", "cooldownSprite": "more_wait"}
  ],
  "experienceRate": [
    {"rate": 40, "avatar": "junior", "textColor": "#FF000080", "borderColor": "#000000FF", "experience": "Junior"},
    {"rate": 30, "avatar": "senior", "textColor": "#00FF00FF", "borderColor": "#102030FF", "experience": 1},
    {"rate": 20, "avatar": "expert", "textColor": "#0000FFFF", "borderColor": "#FFFFFFFF", "experience": "Expert"},
    {"rate": 10, "avatar": "master", "textColor": "#FFD700FF", "borderColor": "#806000FF", "experience": "Master"}
  ],
  "skillEffective": [
    {"effective": 2, "cooldown": 300, "remaining": 30, "skill": "WalkingSpeed", "experience": "Junior"},
    {"effective": 20, "cooldown": 240, "remaining": 60, "skill": "UpgradeCost", "experience": "Senior"},
    {"effective": 9, "cooldown": 1, "remaining": 1, "skill": "WalkingSpeed", "experience": "Junior"},
    {"effective": 5, "cooldown": 180, "remaining": 120, "skill": "LoadExpansion", "experience": "Master"}
  ],
  "reward": {"treeRewardByWatchingAd": 0.05, "treeRewardBySharingGame": 0.1}
})";

// The test tuning, loaded through the same path as the shipped file.
inline Configuration TestTuning() {
    // Receives the reader's message, which names the field at fault, so a mistake made while
    // editing the text above shows up in the test output.
    std::string error;
    auto configuration = Configuration::FromJson(kTestTuningJson, &error);
    // A fatal ASSERT cannot stand here, because it expands to a plain return and this function
    // returns a value. The failure is recorded against the calling test, which then keeps running.
    EXPECT_TRUE(configuration.has_value()) << error;
    // If the text was rejected, the caller gets a default Configuration instead of an empty
    // optional being read. Checks that follow in that test may then fail too, so the first
    // reported failure is the one to look at.
    return configuration.value_or(Configuration{});
}
