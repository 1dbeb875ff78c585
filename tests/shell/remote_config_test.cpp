/*
 * Checks how remotely configured values are read from the device's preference store. One table
 * pairs each local key with its built-in default and the accessor that reads it, and two tests run
 * over that table: once with nothing stored, once with a value stored for every key. The last test
 * covers the switch for the daily spin.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/store/MemoryPreferenceStore.h"
#include "shell/RemoteConfig.h"

namespace {

struct ParameterCase {
    const char* localKey;
    const char* builtIn;
    // Holds a pointer to a member function, which std::function calls on the object passed in.
    std::function<std::string(const RemoteConfigValues&)> read;
};

// The stored key and the accessor's name can differ: "NotificationTitle" is read through
// NOTIFICATION_TITLE. The keys are what a device has saved, so changing one would lose the saved
// value.
const ParameterCase kParameters[] = {
    {"sharePopupMessage",
     "Download And Play This Game And Make This World Better Place By Planting A Real Tree.",
     &RemoteConfigValues::sharePopupMessage},
    {"fairyButton", "Fruits", &RemoteConfigValues::fairyButton},
    {"TAP_ANIMATION_STATUS", "on", &RemoteConfigValues::TAP_ANIMATION_STATUS},
    {"LOGO", "SustainableGoals", &RemoteConfigValues::LOGO},
    {"NotificationMessage", "Your free spin is waiting, every spin wins", &RemoteConfigValues::NOTIFICATION_MESSAGE},
    {"NotificationTitle", "Free Spin", &RemoteConfigValues::NOTIFICATION_TITLE},
    {"DAILY_SPIN_AB", "DailySpinOff", &RemoteConfigValues::DAILY_SPIN_AB},
};

TEST(RemoteConfigValuesTest, ADeviceThatNeverFetchedReadsTheBuiltInDefaults) {
    MemoryPreferenceStore store;
    const RemoteConfigValues remote(&store);
    // Reading without a store is allowed and gives the defaults too.
    const RemoteConfigValues storeless(nullptr);
    for (const ParameterCase& c : kParameters) {
        SCOPED_TRACE(c.localKey);
        EXPECT_EQ(c.read(remote), c.builtIn);
        EXPECT_EQ(c.read(storeless), c.builtIn);
    }
    EXPECT_FALSE(remote.AllowFreeSpin());
}

TEST(RemoteConfigValuesTest, AStoredValueWinsFromTheNextRead) {
    MemoryPreferenceStore store;
    const RemoteConfigValues remote(&store);
    for (const ParameterCase& c : kParameters) {
        SCOPED_TRACE(c.localKey);
        // The key is part of the value, so an accessor that read another parameter's key would
        // fail here.
        ASSERT_TRUE(store.SetString(c.localKey, std::string("fetched ") + c.localKey));
        EXPECT_EQ(c.read(remote), std::string("fetched ") + c.localKey) << "the same object reads the store again";
    }
    // Overwrites the text stored in the loop with a number, and the accessor falls back to its
    // default.
    ASSERT_TRUE(store.SetInt("LOGO", 3));
    EXPECT_EQ(remote.LOGO(), "SustainableGoals") << "a value that is no text reads as never fetched";
}

TEST(RemoteConfigValuesTest, TheDailySpinIsOfferedOnlyForTheExactOnValue) {
    const struct {
        const char* stored;
        bool allowed;
    } cases[] = {{"DailySpinOn", true}, {"dailyspinon", false}, {"DailySpinOff", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A new store for each case, so no value carries over from the one before.
        MemoryPreferenceStore store;
        ASSERT_TRUE(store.SetString("DAILY_SPIN_AB", c.stored));
        EXPECT_EQ(RemoteConfigValues(&store).AllowFreeSpin(), c.allowed);
    }
}

}  // namespace
