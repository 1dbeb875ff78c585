#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "production/TransporterController.h"
#include "production/WaiterController.h"
#include "rewards/BoostManager.h"

namespace {

ManagerProfile Fairy(Location location, int floor = 0) {
    ManagerProfile profile;
    profile.assign = true;
    profile.location = location;
    profile.kitchenFloor = floor;
    return profile;
}

// Where every piece of fruit of a running chain is, counted from what the player sees move: each
// carrier's drop adds one load to the world, and a sale takes it out as money.
class FruitLedger {
public:
    // Call once a frame: notes the drops that happened in it.
    void Watch() {
        std::size_t index = 0;
        for (KitchenController* branch : ProductionChain::Instance().kitchenController) {
            for (TransporterController* carrier : branch->transporters()) {
                if (index >= clips.size()) {
                    clips.emplace_back();
                }
                const std::string& now = carrier->animator->animationName();
                if (now == "drop_fruit" && clips[index] != "drop_fruit") {
                    produced += branch->kitchenProperties.transporterCapacity;
                }
                clips[index++] = now;
            }
        }
    }

    // Fruit in the boxes, the cabin, the pile and the sellers' arms.
    static double InTheChain() {
        ProductionChain& chain = ProductionChain::Instance();
        double held = chain.elevator->totalCashTransport + GameManager::Instance().World().elevator.cash;
        for (KitchenController* branch : chain.kitchenController) {
            held += branch->kitchenData()->cash;
        }
        for (WaiterController* seller : chain.restaurant->waiterController) {
            // A seller keeps the figure of its last load until its next trip; it carries it only
            // while the amount shows above it.
            if (seller->cashText->node()->activeSelf()) {
                held += seller->totalCashTransfer;
            }
        }
        return held;
    }

    double produced = 0.0;

private:
    std::vector<std::string> clips;
};

// Three branches, the lift and the silo all run by fairies, from an empty start: whatever the
// branches produced is, at every moment, somewhere in the chain or sold.
TEST(ChainTest, FruitIsConservedThroughTheWholeManagedChain) {
    GameHarness game;
    game.store.SetInt("OnBoardingScreen", 1);
    game.SeedSave([](Database& database) {
        Restaurant& world = database.restaurant[0];
        for (int floor = 0; floor < 3; ++floor) {
            KitchenData branch;
            branch.floor = floor;
            branch.level = 1 + 4 * floor;
            world.kitchen.push_back(branch);
            world.profile.push_back(Fairy(Location::Kitchen, floor));
        }
        world.profile.push_back(Fairy(Location::Elevator));
        world.profile.push_back(Fairy(Location::Restaurant));
        database.tutorialCompleted = {1, 2, 3, 4, 5};
    });
    game.StartGame();
    double startFruit = GameManager::Instance().database->cash;
    int boost = BoostManager::Instance().totalEffective;
    ASSERT_GE(boost, 1);

    FruitLedger ledger;
    int sales = 0;
    double lastFruit = startFruit;
    const int frames = static_cast<int>(std::lround(6.0 * 60.0 / GameHarness::kFrame));
    for (int frame = 0; frame < frames; ++frame) {
        game.Frame();
        ledger.Watch();
        double fruit = GameManager::Instance().database->cash;
        sales += fruit > lastFruit ? 1 : 0;
        lastFruit = fruit;
        double sold = (fruit - startFruit) / boost;
        double accounted = FruitLedger::InTheChain() + sold;
        ASSERT_NEAR(accounted, ledger.produced, 1e-9 * std::max(1.0, ledger.produced)) << "frame " << frame;
    }
    // The run was long enough for fruit to go the whole way, many times.
    EXPECT_GT(sales, 10);
    EXPECT_GT(ledger.produced, 0.0);
    EXPECT_GT(lastFruit - startFruit, 0.0);
}

}  // namespace
