/*
 * Random hires, moves, sales and new branches are played against the game, and after each step the
 * views are compared with a small model the test keeps by itself. Changes go to the world through
 * the hub and the chain, and the same change is then written into Expected. The checker walks the
 * branches and seats and compares each with the world's own lists and with that model. What it
 * guards is that a controller still points at its own record after the lists grow or shrink.
 */
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"

namespace {

// A station as the player names it: the lift, the silo or a branch by floor.
struct Station {
    Location location = Location::Kitchen;
    int floor = 0;

    // Orders by location first and floor second, which lets a station be a map key.
    bool operator<(const Station& other) const {
        return std::tie(location, floor) < std::tie(other.location, other.floor);
    }
    bool operator==(const Station& other) const = default;
};

// The world as the player should see it: which fairy sits where and what sets it apart.
struct Expected {
    std::map<int, Station> seats;      // fairy id -> station
    std::map<int, double> prices;      // fairy id -> its price, unique to it
};

// Every branch shows its own record, every seat the fairy placed there, every empty seat nothing.
void ExpectEveryViewShowsItsOwnRecord(const Expected& expected) {
    GameManager& hub = GameManager::Instance();
    ProductionChain& chain = ProductionChain::Instance();
    Restaurant& world = hub.World();
    // An unequal count ends the check here, because the loop below indexes both lists with one
    // floor number.
    ASSERT_EQ(chain.kitchenController.size(), world.kitchen.size());
    for (std::size_t floor = 0; floor < world.kitchen.size(); ++floor) {
        const KitchenController& branch = *chain.kitchenController[floor];
        // Compares addresses, not contents: the branch must point at the element inside the
        // world's list, so a pointer left over from before the list grew fails here.
        ASSERT_EQ(branch.kitchenData(), &world.kitchen[floor]) << "branch " << floor;
        EXPECT_EQ(branch.kitchenData()->floor, static_cast<int>(floor));
        // The label counts from one, so floor 0 shows "1".
        EXPECT_EQ(branch.BrunchNo->text, std::to_string(floor + 1));
    }

    // Turns the model round, from fairy to station into station to fairy, since the walk below
    // goes seat by seat.
    std::map<Station, int> seated;
    for (const auto& [id, station] : expected.seats) {
        seated[station] = id;
    }
    std::vector<Station> stations = {{Location::Elevator, 0}, {Location::Restaurant, 0}};
    for (int floor = 0; floor < static_cast<int>(world.kitchen.size()); ++floor) {
        stations.push_back({Location::Kitchen, floor});
    }
    for (const Station& station : stations) {
        const ManagerController* slot = chain.Slot(station.location, station.floor);
        ASSERT_NE(slot, nullptr);
        auto sitting = seated.find(station);
        if (sitting == seated.end()) {
            EXPECT_FALSE(slot->hasManager);
            EXPECT_EQ(slot->managerProfile(), nullptr);
            EXPECT_TRUE(slot->emptyManager->activeSelf());
            continue;
        }
        const ManagerProfile* profile = slot->managerProfile();
        ASSERT_NE(profile, nullptr) << "a seat lost its fairy";
        EXPECT_TRUE(slot->hasManager);
        EXPECT_FALSE(slot->emptyManager->activeSelf());
        EXPECT_EQ(profile, hub.Profile(sitting->second));
        EXPECT_EQ(profile->price, expected.prices.at(sitting->second)) << "a seat shows another fairy's record";
        EXPECT_EQ(profile->location, station.location);
        if (station.location == Location::Kitchen) {
            EXPECT_EQ(profile->kitchenFloor, station.floor);
        }
    }
    // Catches a sold fairy whose record stayed behind, which no seat would show.
    EXPECT_EQ(world.profile.size(), expected.prices.size());
}

// Hiring, moving and selling fairies and adding branches in random order, each list growing and
// shrinking under the controllers that show its records.
TEST(RecordsTest, SlotsAndBranchesKeepTheirOwnRecordsWhileTheListsChange) {
    GameHarness game;
    game.SeedSave([](Database& database) {
        KitchenData branch;
        database.restaurant[0].kitchen = {branch};
    });
    game.StartGame();
    GameManager& hub = GameManager::Instance();
    ProductionChain& chain = ProductionChain::Instance();

    // The fixed seed repeats the same walk on each run with the same standard library, so a
    // failing step can be found again by its number.
    std::mt19937 random(20261223);
    Expected expected;
    double nextPrice = 1.0;
    int branchesAdded = 0;
    auto freeStations = [&] {
        std::vector<Station> free;
        std::vector<Station> all = {{Location::Elevator, 0}, {Location::Restaurant, 0}};
        for (int floor = 0; floor < hub.BranchCount(); ++floor) {
            all.push_back({Location::Kitchen, floor});
        }
        for (const Station& station : all) {
            bool taken = std::any_of(expected.seats.begin(), expected.seats.end(),
                                     [&](const auto& seat) { return seat.second == station; });
            if (!taken) {
                free.push_back(station);
            }
        }
        return free;
    };
    // An empty list would make size() - 1 wrap round to a huge index, so callers check for that
    // before picking.
    auto pick = [&](auto& list) { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)]; };

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // The bounds are inclusive, giving four equally likely actions. When the drawn action has
        // nothing to work on, the step changes nothing and the check still runs.
        int action = std::uniform_int_distribution<int>(0, 3)(random);
        std::vector<Station> free = freeStations();
        if (action == 0 && branchesAdded < 50) {
            hub.UnlockKitchen();
            ++branchesAdded;
        } else if (action == 1 && !free.empty()) {
            Station station = pick(free);
            ManagerProfile fairy;
            fairy.assign = true;
            fairy.location = station.location;
            fairy.kitchenFloor = station.floor;
            fairy.price = nextPrice++;
            int id = hub.AddProfile(fairy);
            ASSERT_TRUE(chain.PlaceFairy(id));
            expected.seats[id] = station;
            expected.prices[id] = fairy.price;
        } else if (action == 2 && !expected.seats.empty() && !free.empty()) {
            std::vector<int> ids;
            for (const auto& seat : expected.seats) {
                ids.push_back(seat.first);
            }
            int id = pick(ids);
            // The free list leaves out the fairy's present seat, so a move leads to a different
            // station.
            Station to = pick(free);
            ASSERT_TRUE(chain.MoveFairy(id, to.location, to.floor));
            expected.seats[id] = to;
        } else if (action == 3 && !expected.prices.empty()) {
            std::vector<int> ids;
            for (const auto& fairy : expected.prices) {
                ids.push_back(fairy.first);
            }
            int id = pick(ids);
            // The fairy leaves its seat before its record is removed, so no seat is left holding a
            // record that is about to go.
            chain.TakeOutFairy(id);
            ASSERT_TRUE(hub.RemoveProfile(id));
            expected.seats.erase(id);
            expected.prices.erase(id);
            EXPECT_EQ(hub.Profile(id), nullptr) << "a sold fairy is gone for good";
        }
        ExpectEveryViewShowsItsOwnRecord(expected);
        // An ASSERT in the helper returns from the helper alone, so the loop has to stop itself.
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_EQ(branchesAdded, 50) << "the walk must reach fifty added branches to mean anything";
    // Prices start at 1 and rise by one a hire, so 20 means at least nineteen hires.
    EXPECT_GE(nextPrice, 20.0) << "the walk must hire enough fairies to mean anything";
}

}  // namespace
