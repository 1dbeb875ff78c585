#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/Layout.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "rewards/GetItFreeButton.h"
#include "world/BarrierController.h"
#include "platform/engine/Button.h"

namespace {

// How a sensible new player plays from an empty tree, a decision a second, every press a real
// tap: tap the stations no fairy runs, wake the sloth when the fruit pays for the next branch,
// hire a fairy for each station as soon as one is affordable (the first branch first, then the
// lift and the silo), and spend what is left on the station that holds the chain back, keeping
// half the fruit for the next branch or fairy. It keeps the times the tuning is judged by.
class NewPlayer {
public:
    explicit NewPlayer(GameHarness& game) : game(game) {}

    // Every press and wheel turn as a line of a --script, at `offset` seconds more than the play
    // time of this game: the program's playing scene starts that much later.
    std::vector<std::string> script;
    double offset = 0.0;

    double firstFairyAffordable = -1.0;
    double firstFairyHired = -1.0;
    // The play time at which each branch arrived, by branch count.
    std::vector<double> branchAt;
    double cloudsStarted = -1.0;
    int upgrades = 0;
    int freeBoosts = 0;
    int skills = 0;
    int crystalWakes = 0;
    // Presses of a button that should have acted but did not reach it.
    std::vector<std::string> missed;

    void Play(double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0) {
            Decide();
            game.Run(1.0);
            clock += 1.0;
            Observe();
        }
    }

private:
    GameManager& hub() { return GameManager::Instance(); }
    ProductionChain& chain() { return ProductionChain::Instance(); }
    const GameProcess& process() { return GameProcess::Instance(); }
    double cash() { return hub().database->cash; }

    void Observe() {
        const int branches = hub().BranchCount();
        while (static_cast<int>(branchAt.size()) < branches) {
            branchAt.push_back(clock);
        }
        if (firstFairyAffordable < 0.0 && branches > 0 &&
            cash() >= process().GetManagerFruitPrice(hub().World().kitchenRecruitment, Location::Kitchen)) {
            firstFairyAffordable = clock;
        }
        if (firstFairyHired < 0.0 && !hub().World().profile.empty()) {
            firstFairyHired = clock;
        }
        if (cloudsStarted < 0.0 && hub().World().barrier.state == BarrierState::Process) {
            cloudsStarted = clock;
        }
    }

    void Decide() {
        // A warning or popup left open would cover the buttons below it.
        while (Back()) {
        }
        if (TakeFreeBoost() || FireSkills() || WakeOrClear() || Hire() || Upgrade()) {
            return;
        }
        TapTheChain();
    }

    // The free 2X boost, whenever its button is open again.
    bool TakeFreeBoost() {
        auto* cooldown = game.Find("FreeBoostCooldown").GetComponent<GetItFreeButton>();
        if (cooldown == nullptr || cooldown->isCoolingDown()) {
            return false;
        }
        if (Press(game.Find("Footer/BoostButton"), "the boost button")) {
            game.Run(0.5);
            Press(game.Find("FreeBoostButton"), "the free boost");
            ++freeBoosts;
            game.Run(0.5);
            // The boost is the reward of a video, watched to its end.
            if (game.ads.showing) {
                game.Run(5.0);
                game.ads.WatchToTheEnd();
                game.Run(0.5);
            }
            Back();
        }
        return true;
    }

    // Every seated fairy whose skill is ready.
    bool FireSkills() {
        std::vector<ManagerController*> slots{chain().Slot(Location::Elevator, 0), chain().Slot(Location::Restaurant, 0)};
        for (int floor = 0; floor < hub().BranchCount(); ++floor) {
            slots.push_back(chain().Slot(Location::Kitchen, floor));
        }
        bool fired = false;
        for (ManagerController* slot : slots) {
            const ManagerProfile* fairy = slot != nullptr ? slot->managerProfile() : nullptr;
            if (fairy != nullptr && fairy->state == ManagerState::Ready && slot->activeButton != nullptr) {
                fired = Press(*slot->activeButton->node(), "a skill button") || fired;
                ++skills;
            }
        }
        return fired;
    }

    bool WakeOrClear() {
        // While the sloth yawns and leaves, its buttons wait; the player watches.
        if (!game.Find("BarrierController").GetComponent<BarrierController>()->allowTOClick) {
            return true;
        }
        // Honey crystals wake the sloth too once the tree earns while idle; a player who has them
        // spends them on the dearest thing they buy.
        if (game.Shows("UnlockButtonDiamond") &&
            hub().GetDiamond() >= process().GetFloorPrice(hub().BranchCount(), hub().World().idleCash)) {
            if (Press(game.Find("UnlockButtonDiamond"), "wake the sloth with crystals")) {
                game.Run(1.0);
                if (Press(game.Find("ConfirmPopup/Panel/YesButton"), "yes")) {
                    ++crystalWakes;
                }
            }
            return true;
        }
        if (game.Shows("BarrierEnabled") && cash() >= process().GetFloorPrice(hub().BranchCount())) {
            Press(game.Find("UnlockCashButton"), "wake the sloth");
            // The sloth takes a few seconds to leave; a player watches and keeps tapping.
            return true;
        }
        if (game.Shows("BarrierDisable")) {
            if (game.Shows("Unlocked")) {
                Press(game.Find("Unlocked"), "the cleared clouds");
                return true;
            }
            const double clearing = process().GetFloorPrice(hub().BranchCount()) /
                                    game.configuration.kitchen.unlockBarrierFactor;
            if (game.Shows("LockedContent") && cash() >= clearing) {
                Press(game.Find("UnlockButtonImage"), "start clearing");
                return true;
            }
        }
        return false;
    }

    // The first station without a fairy, in the order a player staffs the chain.
    ManagerController* NextSeat(Location& kind, int& counter) {
        Restaurant& world = hub().World();
        auto empty = [](ManagerController* slot) { return slot != nullptr && !slot->hasManager; };
        if (hub().BranchCount() > 0 && empty(chain().Slot(Location::Kitchen, 0))) {
            kind = Location::Kitchen;
            counter = world.kitchenRecruitment;
            return chain().Slot(Location::Kitchen, 0);
        }
        if (empty(chain().Slot(Location::Elevator, 0))) {
            kind = Location::Elevator;
            counter = world.elevatorRecruitment;
            return chain().Slot(Location::Elevator, 0);
        }
        if (empty(chain().Slot(Location::Restaurant, 0))) {
            kind = Location::Restaurant;
            counter = world.restaurantRecruitment;
            return chain().Slot(Location::Restaurant, 0);
        }
        for (int floor = 1; floor < hub().BranchCount(); ++floor) {
            if (empty(chain().Slot(Location::Kitchen, floor))) {
                kind = Location::Kitchen;
                counter = world.kitchenRecruitment;
                return chain().Slot(Location::Kitchen, floor);
            }
        }
        return nullptr;
    }

    bool Hire() {
        Location kind = Location::Kitchen;
        int counter = 0;
        ManagerController* seat = NextSeat(kind, counter);
        if (seat == nullptr || cash() < process().GetManagerFruitPrice(counter, kind)) {
            return false;
        }
        if (Press(*seat->node(), "a fairy seat")) {
            game.Run(0.5);
            Press(game.Find("ManagerPopup/Panel/HireButton"), "hire");
            game.Run(0.5);
            Back();
        }
        return true;
    }

    // What the next branch or fairy costs: the fruit a player keeps back.
    double NextGoal() {
        double goal = hub().BranchCount() < game.configuration.kitchen.maxFloor
                          ? process().GetFloorPrice(hub().BranchCount())
                          : 0.0;
        Location kind = Location::Kitchen;
        int counter = 0;
        if (NextSeat(kind, counter) != nullptr) {
            goal = std::min(goal, process().GetManagerFruitPrice(counter, kind));
        }
        return goal;
    }

    // The station whose throughput holds the chain back, with its level button.
    bool Upgrade() {
        double harvest = 0.0;
        for (KitchenController* branch : chain().kitchenController) {
            harvest += branch->kitchenProperties.totalExtraction;
        }
        const double lift = chain().elevator->elevatorProperties.transportation;
        const double silo = chain().restaurant->restaurantProperties.transportation;
        Node* button = nullptr;
        int level = 0;
        Location kind = Location::Kitchen;
        int floor = 0;
        if (chain().kitchenController.empty()) {
            return false;
        }
        if (harvest <= lift && harvest <= silo) {
            // The cheapest branch to raise.
            KitchenController* lowest = chain().kitchenController.front();
            for (KitchenController* branch : chain().kitchenController) {
                if (branch->kitchenData()->level < lowest->kitchenData()->level) {
                    lowest = branch;
                }
            }
            button = lowest->node()->Find("LevelButton");
            level = lowest->kitchenData()->level;
            floor = lowest->floor;
        } else if (lift <= silo) {
            button = chain().elevator->levelText->node()->parent();
            level = hub().World().elevator.level;
            kind = Location::Elevator;
        } else {
            button = chain().restaurant->levelText->node()->parent();
            level = hub().World().restaurant.level;
            kind = Location::Restaurant;
        }
        const double price = process().GetUpgradePrice(level, 1, 0, kind, floor);
        // At the clouds the clearing is all that lets the tree grow: the player saves for it.
        const bool clouds = game.Shows("LockedContent");
        const double keep = clouds ? process().GetFloorPrice(hub().BranchCount()) /
                                         game.configuration.kitchen.unlockBarrierFactor
                                   : 0.5 * std::min(cash(), NextGoal());
        if (button == nullptr || cash() - price < keep) {
            return false;
        }
        if (Press(*button, "a level button")) {
            game.Run(0.5);
            for (const char* popup : {"KitchenPopup", "ElevatorPopup", "RestaurantPopup"}) {
                if (game.Shows(popup)) {
                    Press(game.Find(std::string(popup) + "/Panel/Step1"), "step 1");
                    Press(game.Find(std::string(popup) + "/Panel/UpgradeButton"), "upgrade");
                    ++upgrades;
                }
            }
            Back();
        }
        return true;
    }

    void TapTheChain() {
        for (KitchenController* branch : chain().kitchenController) {
            if (!branch->hasManager()) {
                // A weasel walking over the middle of the area takes the tap for its branch.
                Press(*branch->node()->Find("WalkArea"), "a branch", branch->node());
            }
        }
        if (!chain().Slot(Location::Elevator, 0)->hasManager) {
            Press(*game.scene().FindNode("Cabin"), "the lift");
        }
        if (!chain().Slot(Location::Restaurant, 0)->hasManager) {
            Press(*game.scene().FindNode("SiloBuilding"), "the silo");
        }
    }

    // A finger on the node, after turning the wheel until the tree shows it; false when the
    // press reached something else.
    bool Press(Node& node, const std::string& what, const Node* alsoWithin = nullptr) {
        constexpr float kTop = Layout::kFooterHeight + Layout::kTreeViewHeight;
        constexpr float kMargin = 120.0f;
        const Vec2 middle{Layout::kWidth * 0.5f, Layout::kFooterHeight + Layout::kTreeViewHeight * 0.5f};
        bool onTheTree = false;
        for (const Node* up = &node; up != nullptr; up = up->parent()) {
            onTheTree = onTheTree || up->name() == "TreeScroll";
        }
        for (int turn = 0; onTheTree && turn < 40; ++turn) {
            const float y = HitTester::CentreOf(node).y;
            if (y >= Layout::kFooterHeight + kMargin && y <= kTop - kMargin) {
                break;
            }
            const float before = y;
            const float units = y < Layout::kFooterHeight + kMargin ? -wheelSign * 200.0f : wheelSign * 200.0f;
            game.Wheel(middle, units);
            Record("wheel " + std::to_string(static_cast<int>(units)));
            game.Frame();
            const float moved = HitTester::CentreOf(node).y - before;
            if (std::abs(moved) < 1.0f) {
                // The tree is scrolled as far as it goes: the node is as shown as it can be.
                break;
            }
            if (moved * (y < Layout::kFooterHeight + kMargin ? 1.0f : -1.0f) < 0.0f) {
                wheelSign = -wheelSign;
            }
        }
        Record("tap " + PathOf(node));
        Node* reached = game.TapAt(HitTester::CentreOf(node));
        bool within = false;
        for (const Node* up = reached; alsoWithin != nullptr && up != nullptr; up = up->parent()) {
            within = within || up == alsoWithin;
        }
        if (reached != &node && !within) {
            missed.push_back(what + " at " + std::to_string(static_cast<int>(clock)) + " s (reached " +
                             (reached != nullptr ? reached->name() : std::string("nothing")) + ")");
            return false;
        }
        return true;
    }

    // The Back key, as a player closes what is open.
    bool Back() {
        Record("back");
        if (game.Back()) {
            return true;
        }
        script.pop_back();
        return false;
    }

    void Record(const std::string& step) {
        char time[32];
        std::snprintf(time, sizeof time, "%.2f", game.scene().time() + offset);
        script.push_back(std::string(time) + " " + step);
    }

    // The node's path from the scene's root, with the place among its namesakes where it has any.
    static std::string PathOf(const Node& node) { return node.PathFromRoot(); }

    GameHarness& game;
    double clock = 0.0;
    float wheelSign = 1.0f;
};

// The shipped tuning paces a new game: a player who plays sensibly can afford the first fairy within
// five minutes and owns five branches within twenty, and finds every button where it should be.
TEST(NewPlayer, TheShippedTuningPacesTheFirstTwentyMinutes) {
    GameHarness game;
    game.store.SetInt("OnBoardingScreen", 1);
    game.StartGame();
    ASSERT_EQ(GameManager::Instance().BranchCount(), 0) << "a new game starts with an empty tree";

    NewPlayer player(game);
    // QF_RECORD_DEMO=file writes what this player did as a --script for the program, whose playing
    // scene is up about 6 s after start.
    const char* record = std::getenv("QF_RECORD_DEMO");
    player.offset = 8.0;
    player.Play(20.0 * 60.0);
    if (record != nullptr) {
        std::ofstream out(record);
        // The program starts on a fresh data folder, whose first start shows the introduction's pages.
        out << "7.5 tap Popup Canvas/OnBoardingScreen/SkipButton\n";
        for (const std::string& line : player.script) {
            out << line << "\n";
        }
    }

    for (const std::string& miss : player.missed) {
        ADD_FAILURE() << "a press missed " << miss;
    }
    ASSERT_GE(player.branchAt.size(), 5u) << "branches: " << player.branchAt.size();
    EXPECT_GE(player.firstFairyAffordable, 0.0);
    EXPECT_LE(player.firstFairyAffordable, 5.0 * 60.0);
    EXPECT_LE(player.branchAt[4], 20.0 * 60.0);
    EXPECT_GT(player.firstFairyHired, 0.0);
    EXPECT_GT(player.upgrades, 0);
    std::string times;
    for (double at : player.branchAt) {
        times += std::to_string(static_cast<int>(at)) + " ";
    }
    RecordProperty("FirstFairyAffordable", static_cast<int>(player.firstFairyAffordable));
    RecordProperty("BranchTimes", times);
    std::printf("first fairy affordable at %.0f s, hired at %.0f s; branches at %s; clouds started at %.0f s; %d upgrades, %d free boosts, %d skills, %d crystal wakes\n",
                player.firstFairyAffordable, player.firstFairyHired, times.c_str(), player.cloudsStarted,
                player.upgrades, player.freeBoosts, player.skills, player.crystalWakes);
}

}  // namespace
