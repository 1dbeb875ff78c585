/*
 * Exercises the JSON save format of the game in both directions. A Database is turned into text by
 * DatabaseJson::ToText and back by DatabaseJson::FromText; on failure both give an empty optional
 * and put the cause in an error string. The first tests fix the layout of a new game, the round
 * trip of extreme values and the reading of incomplete records. The later ones feed in text or
 * records that must be refused and check that the message names the offending field. The two
 * directions have to agree: a record that ToText accepts should be one that FromText can read
 * again.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/DatabaseJson.h"
#include "economy/SaveFixtures.h"

namespace {

// One fixed time with its UTC offset, handed to the constructors so that the dates in a new record
// are known in advance and can be spelled out in the expected text.
constexpr const char* kNow = "2026-12-23T10:04:26+01:00";

// A failed write is recorded without stopping the test and yields an empty string, so the
// comparison in the caller still runs.
std::string Text(const Database& database) {
    std::string error;
    std::optional<std::string> text = DatabaseJson::ToText(database, &error);
    EXPECT_TRUE(text.has_value()) << error;
    return text.value_or("");
}

// The check here does not stop the test, so the result may be empty; callers must assert
// has_value() before dereferencing it.
std::optional<Database> Parse(const std::string& text) {
    std::string error;
    std::optional<Database> database = DatabaseJson::FromText(text, &error);
    EXPECT_TRUE(database.has_value()) << error;
    return database;
}

// Compares the whole text, so key order, missing whitespace and number style all count: amounts
// held as double keep a decimal point (250.0), whole numbers do not (20). Renaming or reordering a
// key in the writer breaks this test.
TEST(DatabaseTest, NewGameIsOneEmptyWorldWithTheConfiguredStartInTheExactLayout) {
    Database database(SaveTestConfiguration(), kNow);

    EXPECT_EQ(Text(database),
              R"({"cash":250.0,"diamond":20,"targetRestaurant":0,"item":[],)"
              R"("freeCashData":{"free":true,"watchAds":0,"lastTimeWatchAd":"2026-12-23T10:04:26+01:00",)"
              R"("lastTimeGetFree":"2026-12-23T10:04:26+01:00"},"soundSetting":{"sound":false,"music":false},)"
              R"("restaurant":[{"idleCash":0.0,"dateTime":"2026-12-23T10:04:26+01:00",)"
              R"("boost":{"boostRemaining":0,"boosts":[]},)"
              R"("barrier":{"state":0,"unlockRemaining":0,"nextBarrierFloor":5},)"
              R"("elevator":{"level":1,"cash":0.0},"restaurant":{"level":1},"kitchen":[],"profile":[],)"
              R"("kitchenRecruitment":0,"elevatorRecruitment":0,"restaurantRecruitment":0}],)"
              R"("tutorialCompleted":[]})");
}

TEST(DatabaseTest, RecordReadsBackEqualWithExactAmountsAndListsOfEverySize) {
    Database database(SaveTestConfiguration(), kNow);
    // Above 2^53 a double cannot hold every whole number. At this size the spacing is 16, so the
    // stored value is 123456789012345680, and that is what has to come back.
    database.cash = 123456789012345678.0;
    database.diamond = std::numeric_limits<int>::max();
    database.tutorialCompleted = {1, 2, 3, 4, 6};
    database.item = {{3600, 2, 1}, {7200, 10, std::numeric_limits<int>::max()}};
    database.soundSetting = {true, true};
    database.freeCashData = {false, 3, "2026-03-29T01:59:59+01:00", ""};

    Restaurant& world = database.restaurant[0];
    // The sum is 0.30000000000000004, not 0.3. A writer that kept fewer than 17 significant digits
    // here would read back a different double and fail the equality below.
    world.idleCash = 0.1 + 0.2;
    // The remaining time of -5 must survive both directions; the lower bound of 0 on held amounts
    // does not extend to it.
    world.boost = {-5, {{900, 2, 899}, {900, 4, 0}}};
    world.barrier = {BarrierState::Unlocked, 3599, 10};
    // The largest finite double: rounding it upwards in the text would overflow when read.
    world.elevator = {800, 1.7976931348623157e308};
    world.restaurant.level = 2500;
    world.kitchenRecruitment = 7;
    // Levels start at 1 because the reader refuses a written level below that. Adding a third of
    // 1e15 gives the smaller amounts a fractional part, while the power takes the last ones beyond
    // 1e54.
    for (int floor = 0; floor < 400; ++floor) {
        world.kitchen.push_back({floor + 1, floor, std::pow(1.37, floor) + 1e15 / 3.0});
    }
    // The smallest positive double, about 4.9e-324, which must not collapse to zero on the way.
    world.kitchen[3].cash = DBL_TRUE_MIN;
    world.profile.push_back({true, 4.2e16, 3, 120, "2026-12-23T10:04:26+01:00", Location::Restaurant,
                             ManagerSkill::LoadExpansion, ManagerState::Cooldown, Experience::Master});
    world.profile.push_back({});
    // Covers what a JSON string has to escape (quotes, backslash, line break) next to a two-byte
    // UTF-8 character that must come back unchanged.
    world.profile.back().lastActive = "caf\xC3\xA9 \"quoted\" \\ \n";

    // Copied after all the fields above are filled, so the second pass repeats them with two
    // worlds. Target 1 is valid only because there is now a second world; with one world the
    // reader refuses it.
    Database secondWorld = database;
    secondWorld.restaurant.push_back(Restaurant(SaveTestConfiguration(), kNow));
    secondWorld.targetRestaurant = 1;

    for (const Database* original : {&database, &secondWorld}) {
        std::optional<Database> copy = Parse(Text(*original));
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(*copy, *original);
        // Writing the copy again must give the same text, so repeated loading and saving does not
        // drift.
        EXPECT_EQ(Text(*copy), Text(*original));
    }
}

// Absent keys do not fall back to new-game values: a new game has free set to true and the lift at
// level 1, whereas here they read as false and 0.
TEST(DatabaseTest, MissingKeysLeaveZeroFalseOrEmptyAndUnknownKeysAreIgnored) {
    std::optional<Database> database = Parse(
        R"({"version":7,"restaurant":[{"kitchen":[{"floor":0,"colour":"red"}],"profile":[{"assign":true}],)"
        R"("elevator":{},"extra":{"nested":[1,2]}}],"soundSetting":{"music":true}})");
    ASSERT_TRUE(database.has_value());

    Database expected;
    expected.freeCashData.free = false;
    expected.soundSetting.music = true;
    Restaurant world;
    // A missing level reads as 0, although a level written as 0 is refused. The lower bound
    // therefore concerns keys that are present in the text.
    world.elevator.level = 0;
    world.restaurant.level = 0;
    world.kitchen.push_back({0, 0, 0.0});
    world.profile.push_back({});
    // An assigned manager without a kitchenFloor gets floor 0, which is accepted because the world
    // has one branch. With floor 1 and one branch the record would be refused.
    world.profile[0].assign = true;
    expected.restaurant.push_back(world);
    EXPECT_EQ(*database, expected);
}

// Several rows differ in one detail on purpose. 1e12 is refused as not whole because of its
// exponent form, while 1000000000000 is whole but out of range. 2147483648 and -2147483649 lie one
// step outside 32 bits, and 18446744073709551615 would turn into -1 if it were simply cut down.
// The amount -1e-300 shows that the bound has no tolerance, and 1e400 overflows a double, so it
// already fails as JSON.
TEST(DatabaseTest, SaveThatTheGameCouldNotPlayIsRefusedWithTheFieldNamed) {
    struct Case {
        const char* text;
        // A fragment of the expected message, not all of it, so a row may leave out the start of
        // the path.
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {R"({"cash":1,)", "not JSON"},
        {R"([{"restaurant":[{}]}])", "must be a JSON object"},
        {R"({"restaurant":[{}],"diamond":1e12})", "diamond must be a whole number"},
        {R"({"restaurant":[{}],"diamond":1000000000000})", "diamond 1000000000000 is outside the 32-bit range"},
        {R"({"restaurant":[{}],"diamond":2147483648})", "outside the 32-bit range"},
        {R"({"restaurant":[{}],"diamond":-2147483649})", "outside the 32-bit range"},
        {R"({"restaurant":[{}],"diamond":18446744073709551615})", "outside the 32-bit range"},
        {R"({"restaurant":[{}],"diamond":1.5})", "must be a whole number"},
        {R"({"restaurant":[{}],"cash":"lots"})", "cash must be a number"},
        {R"({"restaurant":[{}],"cash":null})", "cash must be a number"},
        {R"({"restaurant":[{}],"cash":1e400})", "not JSON"},
        {R"({"restaurant":[{}],"cash":-1})", "cash must be at least 0, not -1.0"},
        {R"({"restaurant":[{}],"cash":-1e-300})", "cash must be at least 0, not -1e-300"},
        {R"({"restaurant":[{"elevator":{"cash":-0.5}}]})", "restaurant[0].elevator.cash must be at least 0, not -0.5"},
        {R"({"restaurant":[{"kitchen":[{"cash":2},{"cash":-1e-300}]}]})",
         "restaurant[0].kitchen[1].cash must be at least 0, not -1e-300"},
        {R"({"restaurant":[{"idleCash":-3.5}]})", "restaurant[0].idleCash must be at least 0, not -3.5"},
        {R"({"restaurant":[{"profile":[{"price":-100}]}]})", "restaurant[0].profile[0].price must be at least 0, not -100.0"},
        {R"({"restaurant":[{"kitchen":[{"level":1},{"level":-3}]}]})",
         "restaurant[0].kitchen[1].level must be at least 1, not -3"},
        {R"({"restaurant":[{"elevator":{"level":0}}]})", "restaurant[0].elevator.level must be at least 1"},
        {R"({"restaurant":[{"restaurant":{"level":-1}}]})", "restaurant[0].restaurant.level must be at least 1"},
        {R"({"restaurant":[{"kitchen":[{"floor":-1}]}]})", "restaurant[0].kitchen[0].floor must be at least 0"},
        {R"({"restaurant":[{"kitchenRecruitment":-1}]})", "kitchenRecruitment must be at least 0"},
        {R"({"restaurant":[{}],"item":[{"itemCount":-2}]})", "item[0].itemCount must be at least 0"},
        {R"({"restaurant":[{}],"freeCashData":{"watchAds":-1}})", "freeCashData.watchAds must be at least 0"},
        {R"({"restaurant":[{"profile":[{"location":3}]}]})", "restaurant[0].profile[0].location must be from 0 to 2"},
        {R"({"restaurant":[{"profile":[{"skill":6}]}]})", "profile[0].skill must be from 0 to 5"},
        {R"({"restaurant":[{"profile":[{"skill":-1}]}]})", "profile[0].skill must be from 0 to 5"},
        {R"({"restaurant":[{"profile":[{"state":3}]}]})", "profile[0].state must be from 0 to 2"},
        {R"({"restaurant":[{"profile":[{"experience":4}]}]})", "profile[0].experience must be from 0 to 3"},
        {R"({"restaurant":[{"profile":[{"kitchenFloor":-4}]}]})", "profile[0].kitchenFloor must be at least 0"},
        {R"({"restaurant":[{"kitchen":[{}],"profile":[{"assign":true,"kitchenFloor":1}]}]})",
         "profile[0].kitchenFloor 1 names no branch; there are 1"},
        {R"({"restaurant":[{"barrier":{"state":3}}]})", "restaurant[0].barrier.state must be from 0 to 2"},
        {R"({"restaurant":[{"barrier":{"nextBarrierFloor":-5}}]})", "barrier.nextBarrierFloor must be at least 0"},
        {R"({"restaurant":[{}],"targetRestaurant":1})", "targetRestaurant 1 names no world; there are 1"},
        {R"({"restaurant":[{}],"targetRestaurant":-1})", "targetRestaurant -1 names no world"},
        {R"({"restaurant":[]})", "restaurant must hold at least one world"},
        {R"({"cash":5})", "restaurant must hold at least one world"},
        {R"({"restaurant":{}})", "restaurant must be a list"},
        {R"({"restaurant":[7]})", "restaurant[0] must be an object"},
        {R"({"restaurant":[{"kitchen":{"level":1}}]})", "restaurant[0].kitchen must be a list"},
        {R"({"restaurant":[{"elevator":[]}]})", "restaurant[0].elevator must be an object"},
        {R"({"restaurant":[{}],"soundSetting":{"music":1}})", "soundSetting.music must be true or false"},
        {R"({"restaurant":[{"dateTime":20261223}]})", "restaurant[0].dateTime must be a text"},
        {R"({"restaurant":[{}],"tutorialCompleted":[1,"2"]})", "tutorialCompleted[1] must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so that a message left by one row cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(DatabaseJson::FromText(c.text, &error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The nesting sits under an unknown key, so the reader has to get through 100000 levels of a value
// it then ignores. Spending a stack frame on every level could crash the test instead of failing
// it.
TEST(DatabaseTest, DeeplyNestedTextIsRefusedWithoutExhaustingTheStack) {
    std::string text = R"({"restaurant":[{}],"extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::string error;
    EXPECT_TRUE(DatabaseJson::FromText(text, &error).has_value()) << error;
    // Drops the brace that closes the outer object. The error thus appears only after all the
    // brackets have been matched.
    text.pop_back();
    EXPECT_FALSE(DatabaseJson::FromText(text, &error).has_value());
}

// JSON has no notation for infinity or NaN. Minus infinity must be reported as not finite too, not
// as below 0, so the finite check has to win over the lower bound.
TEST(DatabaseTest, AmountThatJsonCannotHoldIsRefusedRatherThanWrittenAsUnreadableText) {
    struct Case {
        const char* field;
        std::function<void(Database&)> spoil;
    } cases[] = {
        {"cash", [](Database& d) { d.cash = std::numeric_limits<double>::infinity(); }},
        {"restaurant[0].idleCash", [](Database& d) { d.restaurant[0].idleCash = std::nan(""); }},
        {"restaurant[0].elevator.cash", [](Database& d) { d.restaurant[0].elevator.cash = -HUGE_VAL; }},
        {"restaurant[0].kitchen[1].cash",
         [](Database& d) { d.restaurant[0].kitchen[1].cash = std::numeric_limits<double>::infinity(); }},
        {"restaurant[0].profile[0].price", [](Database& d) { d.restaurant[0].profile[0].price = std::nan(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Database database(SaveTestConfiguration(), kNow);
        // Creates the entries that the rows index, kitchen[1] and profile[0]; without them those
        // functions would reach past the end of an empty list.
        database.restaurant[0].kitchen.resize(2);
        database.restaurant[0].profile.resize(1);
        c.spoil(database);
        std::string error;
        EXPECT_FALSE(DatabaseJson::ToText(database, &error).has_value());
        EXPECT_EQ(error, std::string(c.field) + " is not a finite number");
    }
}

// A held amount below zero would be written and then refused at the next start, losing the save.
TEST(DatabaseTest, NegativeHeldAmountIsRefusedRatherThanWrittenAsASaveThatWillNotRead) {
    struct Case {
        // Compared in full, including how the number is printed: -1 appears as -1.0 and -1e20 as
        // -1e+20.
        const char* message;
        std::function<void(Database&)> spoil;
    } cases[] = {
        {"cash must be at least 0, not -1.0", [](Database& d) { d.cash = -1.0; }},
        {"restaurant[0].elevator.cash must be at least 0, not -0.25", [](Database& d) { d.restaurant[0].elevator.cash = -0.25; }},
        {"restaurant[1].elevator.cash must be at least 0, not -1e+20",
         [](Database& d) { d.restaurant[1].elevator.cash = -1e20; }},
        {"restaurant[0].kitchen[0].cash must be at least 0, not -2.5",
         [](Database& d) { d.restaurant[0].kitchen.push_back({1, 0, -2.5}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Database database(SaveTestConfiguration(), kNow);
        // The second world is copied before the amount is spoiled, so just one world is at fault
        // and the index in the message shows that the right one was found.
        database.restaurant.push_back(database.restaurant[0]);
        c.spoil(database);
        std::string error;
        EXPECT_FALSE(DatabaseJson::ToText(database, &error).has_value());
        EXPECT_EQ(error, c.message);
    }
}

// Negative zero compares equal to zero, so a check for values below 0 lets it through; a check on
// the sign bit would wrongly refuse the save.
TEST(DatabaseTest, NegativeZeroHeldAmountIsNoDebtAndReadsBack) {
    Database database(SaveTestConfiguration(), kNow);
    database.cash = -0.0;
    std::string error;
    std::optional<std::string> text = DatabaseJson::ToText(database, &error);
    ASSERT_TRUE(text.has_value()) << error;
    std::optional<Database> read = DatabaseJson::FromText(*text, &error);
    ASSERT_TRUE(read.has_value()) << error;
    // Holds for either sign of zero, so the test does not fix whether the minus sign survives.
    EXPECT_EQ(read->cash, 0.0);
}

}  // namespace
