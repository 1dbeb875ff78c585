/*
 * Plays the game as a person with one finger would, through HeadlessGame. It reads levels, prices
 * and cash straight from the hub, the production chain and the game process, but acts by pressing
 * nodes on the screen. OnSale lists what could be bought now with its price, and Buy takes one
 * such entry and walks through the presses it needs. Presses go through Press, which scrolls the
 * tree until the node is in view and notes the ones that missed. The singletons are used without a
 * check, so the playing scene must have started first.
 */
#include "Player.h"

#include <cmath>

#include "HeadlessGame.h"
#include "content/Layout.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Button.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "rewards/GetItFreeButton.h"
#include "world/BarrierController.h"

namespace {

// Seconds a player's eyes and finger take between the steps of one purchase.
constexpr double kHandSeconds = 0.5;
// Missed presses described in the report.
constexpr int kMissesKept = 5;
// Back presses that close what is open; more would mean a screen that answers Back for ever.
constexpr int kMostBacks = 8;
// The upgrade popups, by the station they raise.
constexpr const char* kUpgradePopups[] = {"KitchenPopup", "ElevatorPopup", "RestaurantPopup"};

GameManager& Hub() { return GameManager::Instance(); }
ProductionChain& Chain() { return ProductionChain::Instance(); }
const GameProcess& Process() { return GameProcess::Instance(); }

// The first barrier of the active scene, or nullptr when there is no scene or no barrier in it;
// callers handle both alike.
BarrierController* Barrier(HeadlessGame& game) {
    Scene* scene = game.scene();
    if (scene == nullptr) {
        return nullptr;
    }
    auto barriers = scene->CachedObjectsOfType<BarrierController>();
    return barriers->empty() ? nullptr : barriers->front();
}

// A node counts as within itself. A null node or a null ancestor gives false, so Press can pass on
// a missing node or an unset alsoWithin unchecked.
bool Within(const Node* node, const Node* ancestor) {
    for (const Node* up = node; ancestor != nullptr && up != nullptr; up = up->parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// A station's level button and its record's level.
struct Station {
    Node* button = nullptr;
    int level = 0;
    // The boost controller's upgradeCostReduced, handed on to the price calculation.
    int reduce = 0;
};

// The elevator and the restaurant ignore floor and take the parent of their level text as the
// button. Branches share the name LevelButton, so it is looked up below the branch's own node, and
// floor must be a valid index there. The button can be null; the level is read either way.
Station StationOf(const HeadlessGame& game, Location location, int floor) {
    ProductionChain& chain = Chain();
    switch (location) {
        case Location::Elevator:
            return {chain.elevator->levelText ? chain.elevator->levelText->node()->parent() : nullptr,
                    Hub().World().elevator.level, chain.elevator->boostController.upgradeCostReduced};
        case Location::Restaurant:
            return {chain.restaurant->levelText ? chain.restaurant->levelText->node()->parent() : nullptr,
                    Hub().World().restaurant.level, chain.restaurant->boostController.upgradeCostReduced};
        default: {
            KitchenController* branch = chain.kitchenController[static_cast<std::size_t>(floor)];
            return {game.FindBelow(*branch->node(), "LevelButton"), branch->kitchenData()->level,
                    branch->boostController.upgradeCostReduced};
        }
    }
}

// How many managers this kind of station has recruited so far, which is what the price of the next
// one is worked out from.
int Recruited(Location location) {
    Restaurant& world = Hub().World();
    switch (location) {
        case Location::Elevator: return world.elevatorRecruitment;
        case Location::Restaurant: return world.restaurantRecruitment;
        default: return world.kitchenRecruitment;
    }
}

}  // namespace

double Player::cash() const { return Hub().database->cash; }

int Player::crystals() const { return Hub().GetDiamond(); }

int Player::branches() const { return Hub().BranchCount(); }

// Presses Back until nothing answers, at most kMostBacks times. It does nothing while a video is
// showing, so callers that start one have to wait for its end first.
void Player::CloseWhatIsOpen() {
    if (game.videos().showing()) {
        return;
    }
    for (int i = 0; i < kMostBacks && game.Back(); ++i) {
    }
}

// Returns true when the tap reached the node itself or something within alsoWithin, which lets a
// caller accept a whole branch as the target. True says where the finger landed, not that the game
// did anything.
bool Player::Press(Node& node, const Node* alsoWithin) {
    constexpr float kBottom = Layout::kFooterHeight;
    constexpr float kTop = Layout::kFooterHeight + Layout::kTreeViewHeight;
    constexpr float kMargin = 120.0f;
    // Only nodes below TreeScroll can be wheeled into view; others, such as the footer's buttons,
    // are tapped where they are.
    bool onTheTree = false;
    for (const Node* up = &node; up != nullptr; up = up->parent()) {
        onTheTree = onTheTree || up->name() == "TreeScroll";
    }
    // Wheels in steps of 200 units, 40 at most, until the node's centre is at least 120 units
    // inside the strip between the footer and the top of the tree view. The frame after each turn
    // lets the scroll area settle before the position is read again.
    for (int turn = 0; onTheTree && turn < 40; ++turn) {
        const float y = HitTester::CentreOf(node).y;
        if (y >= kBottom + kMargin && y <= kTop - kMargin) {
            break;
        }
        const bool below = y < kBottom + kMargin;
        game.Wheel(below ? -wheelSign * 200.0f : wheelSign * 200.0f);
        game.Frame();
        const float moved = HitTester::CentreOf(node).y - y;
        if (std::abs(moved) < 1.0f) {
            // The tree is scrolled as far as it goes: the node is as shown as it can be.
            break;
        }
        // Learns the wheel's direction by watching. A node below the strip should rise: if its y
        // goes from 50 to -150, the product is negative and the sign flips. The sign is kept for
        // later presses, so a wrong guess costs a turn once.
        if (moved * (below ? 1.0f : -1.0f) < 0.0f) {
            wheelSign = -wheelSign;
        }
    }
    Node* reached = game.Tap(node);
    if (reached != &node && !Within(reached, alsoWithin)) {
        // Each miss is counted, but only the first kMissesKept are described.
        if (++missed <= kMissesKept) {
            missedPresses.push_back(HeadlessGame::PathOf(node) + " at " + std::to_string(std::lround(game.elapsed())) +
                                    " s (reached " + (reached != nullptr ? reached->name() : std::string("nothing")) +
                                    ")");
        }
        return false;
    }
    return true;
}

// Taps once at each station that has no manager: the branches first, then the elevator's cabin,
// then the restaurant's building. Results are ignored here, though misses still go into the count.
void Player::TapTheChain() {
    for (KitchenController* branch : Chain().kitchenController) {
        if (!branch->hasManager()) {
            // A carrier walking over the middle of the area takes the tap for its branch.
            if (Node* area = game.FindBelow(*branch->node(), "WalkArea")) {
                // The branch's node is passed as a second target because a carrier in front of the
                // area may take the tap.
                Press(*area, branch->node());
            }
        }
    }
    ManagerController* lift = Chain().Slot(Location::Elevator, 0);
    if (lift != nullptr && !lift->hasManager) {
        if (Node* cabin = game.Find("Cabin")) {
            Press(*cabin);
        }
    }
    ManagerController* silo = Chain().Slot(Location::Restaurant, 0);
    if (silo != nullptr && !silo->hasManager) {
        if (Node* building = game.Find("SiloBuilding")) {
            Press(*building);
        }
    }
}

// Opens the boost popup from the footer, presses the free offer, watches the video and closes up.
// It gives up before the first press if the offer is cooling down or a video is already showing.
// The result tells whether the free button was reached.
bool Player::TakeFreeBoost() {
    Node* cooldownNode = game.Find("FreeBoostCooldown");
    auto* cooldown = cooldownNode ? cooldownNode->GetComponent<GetItFreeButton>() : nullptr;
    Node* open = game.Find("Footer/BoostButton");
    if (cooldown == nullptr || cooldown->isCoolingDown() || open == nullptr || game.videos().showing()) {
        return false;
    }
    if (!Press(*open)) {
        return false;
    }
    game.Run(kHandSeconds);
    Node* free = game.Find("FreeBoostButton");
    const bool taken = free != nullptr && Press(*free);
    game.Run(kHandSeconds);
    // The boost is the reward of a video, watched to its end.
    for (double left = HouseAdNetwork::kLongestClipSeconds; left > 0.0 && game.videos().showing();
         left -= HeadlessGame::kFrame) {
        game.Frame();
    }
    CloseWhatIsOpen();
    return taken;
}

// Presses the skill button of each manager that is ready and whose button is shown: elevator,
// restaurant, then the branches from the lowest floor index. True when at least one press arrived.
bool Player::FireSkills() {
    std::vector<ManagerController*> slots{Chain().Slot(Location::Elevator, 0), Chain().Slot(Location::Restaurant, 0)};
    for (int floor = 0; floor < branches(); ++floor) {
        slots.push_back(Chain().Slot(Location::Kitchen, floor));
    }
    bool fired = false;
    for (ManagerController* slot : slots) {
        const ManagerProfile* fairy = slot != nullptr ? slot->managerProfile() : nullptr;
        if (fairy != nullptr && fairy->state == ManagerState::Ready && slot->activeButton != nullptr &&
            slot->activeButton->node()->activeInHierarchy()) {
            // Press has to stand on the left of the ||. The other way round, the first success
            // would keep the remaining buttons from being pressed.
            fired = Press(*slot->activeButton->node()) || fired;
        }
    }
    return fired;
}

// A missing barrier counts as busy, so Buy won't try for a branch without one.
bool Player::BarrierBusy() const {
    BarrierController* barrier = Barrier(game);
    return barrier == nullptr || !barrier->allowTOClick;
}

// Presses the cleared clouds only while they are shown; false when there was nothing to tap or the
// press missed.
bool Player::TapClearedClouds() {
    Node* cleared = game.Find("Unlocked");
    if (!game.Shows("BarrierDisable") || cleared == nullptr || !cleared->activeInHierarchy()) {
        return false;
    }
    return Press(*cleared);
}

// Lists what the game offers now, whether or not the cash suffices; comparing prices with cash()
// is left to the caller. Stations at their highest level are left out.
std::vector<Purchase> Player::OnSale() const {
    std::vector<Purchase> sale;
    ProductionChain& chain = Chain();
    const GameProcess& process = Process();
    for (Location location : {Location::Elevator, Location::Restaurant}) {
        Station station = StationOf(game, location, 0);
        if (station.level < process.GetMaxLevel(location)) {
            sale.push_back(
                {Purchase::Kind::Upgrade, location, 0, UpgradePrice(location, 0, station.level, station.reduce)});
        }
    }
    for (int floor = 0; floor < static_cast<int>(chain.kitchenController.size()); ++floor) {
        Station station = StationOf(game, Location::Kitchen, floor);
        if (station.level < process.GetMaxLevel(Location::Kitchen)) {
            sale.push_back({Purchase::Kind::Upgrade, Location::Kitchen, floor,
                            UpgradePrice(Location::Kitchen, floor, station.level, station.reduce)});
        }
    }
    BarrierController* barrier = Barrier(game);
    // The barrier offers one thing at a time: a branch when the sloth is shown, or the clearing
    // when the cloud and its locked content are. Either is listed under the index the next branch
    // will get, so with 3 branches it is floor 3.
    if (barrier != nullptr && barrier->isInitialized() && branches() < game.tuning().kitchen.maxFloor) {
        if (barrier->IsSlothShown()) {
            sale.push_back({Purchase::Kind::Branch, Location::Kitchen, branches(), barrier->BranchPrice()});
        } else if (barrier->IsCloudShown() && game.Shows("LockedContent")) {
            sale.push_back({Purchase::Kind::Clearing, Location::Kitchen, branches(), barrier->ClearingPrice()});
        }
    }
    Location location = Location::Kitchen;
    int floor = 0;
    // At most one manager is listed, for the first empty seat, priced by how many that kind of
    // station already has.
    if (NextEmptySeat(&location, &floor) != nullptr) {
        sale.push_back({Purchase::Kind::Fairy, location, floor,
                        process.GetManagerFruitPrice(Recruited(location), location)});
    }
    return sale;
}

// Keeps one price for each station and asks the process again only when the level or the reduction
// differs from the kept one. If the price came to depend on something else that changes during
// play, that would have to join the comparison.
double Player::UpgradePrice(Location location, int floor, int level, int reduce) const {
    KnownPrice& known = upgradePrices[{location, floor}];
    if (known.level != level || known.reduce != reduce) {
        known = {level, reduce, Process().GetUpgradePrice(level, 1, reduce, location, floor)};
    }
    return known.price;
}

// Decides who is hired first: branch 0, the elevator, the restaurant, then the other branches.
// With three branches the order is kitchen 0, elevator, restaurant, kitchen 1, kitchen 2. The two
// outputs are written only when a seat is found; otherwise they keep the caller's values.
ManagerController* Player::NextEmptySeat(Location* location, int* floor) const {
    ProductionChain& chain = Chain();
    auto empty = [](ManagerController* slot) { return slot != nullptr && !slot->hasManager; };
    const int count = static_cast<int>(chain.kitchenController.size());
    std::vector<std::pair<Location, int>> order;
    if (count > 0) {
        order.emplace_back(Location::Kitchen, 0);
    }
    order.emplace_back(Location::Elevator, 0);
    order.emplace_back(Location::Restaurant, 0);
    for (int branch = 1; branch < count; ++branch) {
        order.emplace_back(Location::Kitchen, branch);
    }
    for (auto [where, at] : order) {
        if (ManagerController* slot = chain.Slot(where, at); empty(slot)) {
            *location = where;
            *floor = at;
            return slot;
        }
    }
    return nullptr;
}

// Carries out one entry of OnSale. Nodes are looked up afresh here, as the screen may have changed
// since the list was made. A first press that fails returns false at once.
bool Player::Buy(const Purchase& purchase) {
    const double before = cash();
    switch (purchase.kind) {
        case Purchase::Kind::Branch: {
            Node* button = game.Find("UnlockCashButton");
            if (button == nullptr || BarrierBusy() || !Press(*button)) {
                return false;
            }
            break;
        }
        case Purchase::Kind::Clearing: {
            Node* button = game.Find("UnlockButtonImage");
            if (button == nullptr || !Press(*button)) {
                return false;
            }
            break;
        }
        // Pressing the seat opens the popup in which the hiring is done. The pauses give it time
        // to open and to react before it is closed again.
        case Purchase::Kind::Fairy: {
            ManagerController* seat = Chain().Slot(purchase.location, purchase.floor);
            if (seat == nullptr || !Press(*seat->node())) {
                return false;
            }
            game.Run(kHandSeconds);
            if (Node* hire = game.Find("ManagerPopup/Panel/HireButton")) {
                Press(*hire);
            }
            game.Run(kHandSeconds);
            CloseWhatIsOpen();
            break;
        }
        case Purchase::Kind::Upgrade: {
            Station station = StationOf(game, purchase.location, purchase.floor);
            if (station.button == nullptr || !Press(*station.button)) {
                return false;
            }
            game.Run(kHandSeconds);
            // All three popups are tried and the one that is shown gets the presses, so the
            // station's kind needs no mapping to a popup name.
            for (const char* popup : kUpgradePopups) {
                if (game.Shows(popup)) {
                    if (Node* step = game.Find(std::string(popup) + "/Panel/Step1")) {
                        Press(*step);
                    }
                    if (Node* upgrade = game.Find(std::string(popup) + "/Panel/UpgradeButton")) {
                        Press(*upgrade);
                    }
                }
            }
            CloseWhatIsOpen();
            break;
        }
    }
    // Judged by the fruit total, not by the presses: a popup that opened but sold nothing leaves
    // the cash undiminished and gives false.
    return cash() < before;
}
