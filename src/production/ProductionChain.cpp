/*
 * Builds the stations of the world being played and keeps the branch list that the lift and the
 * manager slots are reached through. Build makes the branches first, then starts the lift and the
 * silo, and seats the saved fairies last, when their slots can be found. A branch's index in the
 * list serves as its floor, so branches have to be appended bottom up without gaps. Fairies are
 * moved by rewriting their saved profile and seating them from it, and the managed throughput is
 * read from the same stations.
 */
#include "production/ProductionChain.h"

#include <algorithm>
#include <cstddef>

#include "economy/Database.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/RestaurantController.h"
#include "world/LockTreeTrunkController.h"
#include "world/TreeLooks.h"
#include "world/TrunkController.h"

namespace {

constexpr int kManagerStep = 5;

// Gives nullptr when the view has no "trunk" child or that child has no TrunkController; callers
// then skip the trunk work.
TrunkController* TrunkOf(const KitchenController& kitchen) {
    Node* trunk = kitchen.node()->Find("trunk");
    return trunk ? trunk->GetComponent<TrunkController>() : nullptr;
}

}  // namespace

// The order matters: PlaceFairy finds branch slots through the list InitKitchen fills, and each
// branch hands its slot the start action during Initialize.
void ProductionChain::Build() {
    InitKitchen();
    InitElevator();
    InitRestaurant();
    InitManager();
}

void ProductionChain::InitKitchen() {
    kitchenController.clear();
    std::vector<TrunkController*> trunkPieces;
    int count = GameManager::Instance().BranchCount();
    for (int floor = 0; floor < count; ++floor) {
        KitchenController* kitchen = AddKitchenView();
        // Stopping at the first failure, rather than skipping one, keeps list index and floor
        // equal.
        if (kitchen == nullptr) {
            break;
        }
        // Initialize looks the saved record up by floor, so the number is set first.
        kitchen->floor = floor;
        kitchen->Initialize();
        kitchen->SetBrunchNo(floor + 1);
        kitchenController.push_back(kitchen);
        if (TrunkController* piece = TrunkOf(*kitchen)) {
            trunkPieces.push_back(piece);
        }
        GrowRope();
    }
    // The looks repeat in turn up the tree: the piece at index kLooks gets look 0 again.
    for (std::size_t i = 0; i < trunkPieces.size(); ++i) {
        trunkPieces[i]->SetTrunk(static_cast<int>(i % TreeLooks::kLooks));
    }
    if (lockTreeTrunkController != nullptr) {
        lockTreeTrunkController->SetTrunk();
    }
}

void ProductionChain::InitElevator() {
    if (elevator == nullptr) {
        return;
    }
    // The lift holds the address of the vector itself, which stays valid when adding a branch
    // reallocates the elements.
    elevator->kitchenController = &kitchenController;
    elevator->Initialize();
}

void ProductionChain::InitRestaurant() {
    if (restaurant != nullptr) {
        restaurant->Initialize();
    }
}

void ProductionChain::InitManager() {
    GameManager& hub = GameManager::Instance();
    std::size_t count = hub.World().profile.size();
    for (std::size_t i = 0; i < count; ++i) {
        int id = hub.ProfileId(i);
        const ManagerProfile* profile = hub.Profile(id);
        // Profiles without a seat are passed over, and a fairy that cannot be seated does not stop
        // the others.
        if (profile != nullptr && profile->assign) {
            PlaceFairy(id);
        }
    }
}

// The floor passed in should equal the present number of branches, because Slot later uses the
// floor as an index into the list.
void ProductionChain::AddKitchen(int floor) {
    GrowRope();
    KitchenController* kitchen = AddKitchenView();
    if (kitchen == nullptr) {
        return;
    }
    if (TrunkController* piece = TrunkOf(*kitchen)) {
        piece->SetCalculation();
    }
    kitchen->floor = floor;
    kitchen->Initialize();
    kitchen->SetBrunchNo(floor + 1);
    // The branch has to be in the list before the lift is started below, since StartTransport does
    // nothing while there is no branch.
    kitchenController.push_back(kitchen);
    if (lockTreeTrunkController != nullptr) {
        lockTreeTrunkController->SetTrunk();
    }
    // A lift fairy hired before there was any branch has waited with nothing to visit.
    if (kitchenController.size() == 1 && elevator != nullptr && elevator->managerController != nullptr &&
        elevator->managerController->hasManager) {
        elevator->StartTransport();
    }
}

KitchenController* ProductionChain::AddKitchenView() {
    if (kitchenContent == nullptr || !kitchenTemplate) {
        Log::Get().error("The production chain has no branch template or branch container");
        return nullptr;
    }
    Node* view = kitchenTemplate.Instantiate(*kitchenContent);
    KitchenController* kitchen = view ? view->GetComponent<KitchenController>() : nullptr;
    if (kitchen == nullptr) {
        Log::Get().error("The branch template made no KitchenController");
        // A view without the controller is removed again, so a failed attempt leaves nothing in
        // the container.
        if (view != nullptr) {
            view->Destroy();
        }
        return nullptr;
    }
    // Each new view goes in right behind the container's first child and pushes the older ones
    // back, so after three branches the order there is floor 2, 1, 0.
    view->SetSiblingIndex(1);
    return kitchen;
}

void ProductionChain::GrowRope() {
    if (ropeTranform != nullptr) {
        Vec2 size = ropeTranform->size();
        ropeTranform->SetSize({size.x, size.y + GameManager::kRopePerBranch});
    }
}

// The chain is as fast as its slowest managed stage. Managed branches giving 30 and 20, a lift of
// 40 and a silo of 45 yield min(50, 40, 45) = 40. Without a manager on both lift and silo the
// result is 0, and a branch without one adds nothing.
double ProductionChain::ManagedThroughput() const {
    ManagerController* liftSlot = elevator ? elevator->managerController : nullptr;
    ManagerController* siloSlot = restaurant ? restaurant->managerController : nullptr;
    if (liftSlot == nullptr || !liftSlot->hasManager || siloSlot == nullptr || !siloSlot->hasManager) {
        return 0.0;
    }
    double extraction = 0.0;
    for (const KitchenController* kitchen : kitchenController) {
        if (kitchen->managerController != nullptr && kitchen->managerController->hasManager) {
            extraction += kitchen->kitchenProperties.totalExtraction;
        }
    }
    // Both stations exist at this point, because the slots tested above came from them.
    double slowest = std::min(extraction, elevator->elevatorProperties.transportation);
    return std::min(slowest, restaurant->restaurantProperties.transportation);
}

void ProductionChain::ShowManagerStep() {
    if (kitchenController.empty()) {
        return;
    }
    KitchenController* first = kitchenController.front();
    // Only the lowest branch counts for this step: a manager already there completes it, otherwise
    // the hint is shown.
    if (first->managerController != nullptr && first->managerController->hasManager) {
        GameManager::TutorialDone(kManagerStep);
    } else {
        first->Tutorial_5();
    }
}

// The floor matters only for branches; for the lift and the silo it is ignored.
ManagerController* ProductionChain::Slot(Location location, int floor) const {
    switch (location) {
        case Location::Restaurant:
            return restaurant ? restaurant->managerController : nullptr;
        case Location::Elevator:
            return elevator ? elevator->managerController : nullptr;
        case Location::Kitchen:
            // The sign is tested before the cast, as a negative floor would turn into a huge
            // index.
            if (floor >= 0 && static_cast<std::size_t>(floor) < kitchenController.size()) {
                return kitchenController[static_cast<std::size_t>(floor)]->managerController;
            }
            return nullptr;
    }
    return nullptr;
}

// The seat is read from the saved profile, so location and floor have to be written there
// beforehand. The result is what the slot reports after the assignment, not merely that a slot was
// found.
bool ProductionChain::PlaceFairy(int id) {
    const ManagerProfile* profile = GameManager::Instance().Profile(id);
    if (profile == nullptr) {
        Log::Get().error("Fairy {0} is not in the world; it cannot be seated", id);
        return false;
    }
    ManagerController* slot = Slot(profile->location, profile->kitchenFloor);
    if (slot == nullptr) {
        if (profile->location == Location::Kitchen) {
            Log::Get().error("A saved manager sits on branch {0} of {1}; it is left out", profile->kitchenFloor,
                             kitchenController.size());
        }
        return false;
    }
    // ManagerAssign takes no argument, so the slot is told whose profile it holds before the call.
    slot->profileId = id;
    slot->ManagerAssign();
    return slot->hasManager;
}

bool ProductionChain::MoveFairy(int id, Location location, int floor) {
    ManagerProfile* profile = GameManager::Instance().Profile(id);
    // The target is checked before anything changes, so a move to a missing slot leaves the fairy
    // in its old seat.
    if (profile == nullptr || Slot(location, floor) == nullptr) {
        return false;
    }
    TakeOutFairy(id);
    profile->location = location;
    // A move to the lift or the silo keeps the last branch number: a fairy from floor 2 still has
    // 2 stored.
    profile->kitchenFloor = location == Location::Kitchen ? floor : profile->kitchenFloor;
    profile->assign = true;
    return PlaceFairy(id);
}

// Searches the slots by profile id instead of trusting the saved location, and does nothing when
// the fairy sits nowhere.
void ProductionChain::TakeOutFairy(int id) {
    auto leave = [id](ManagerController* slot) {
        if (slot != nullptr && slot->profileId == id) {
            slot->ManagerUnassign();
        }
    };
    leave(Slot(Location::Restaurant, 0));
    leave(Slot(Location::Elevator, 0));
    for (const KitchenController* kitchen : kitchenController) {
        leave(kitchen->managerController);
    }
}

void ProductionChain::RequiredFields(Wiring& wiring) const {
    wiring.Need("kitchenTemplate", static_cast<bool>(kitchenTemplate))
        .Need("kitchenContent", kitchenContent)
        .Need("ropeTranform", ropeTranform)
        .Need("elevator", elevator)
        .Need("restaurant", restaurant)
        .Need("lockTreeTrunkController", lockTreeTrunkController);
}
