/*
 * Pays out the fruit its sellers bring to the counter and keeps the silo's figures in step with
 * its saved level. Initialize sets up the figures, the hooks and the sellers; after that
 * StartTransport dispatches idle sellers, a seller's trip ends its sale in SetCash, and Upgrade
 * refreshes the figures once the saved level has risen. The level stays in the hub's record, while
 * restaurantProperties is a copy that holds until ReadProperties runs again. Sellers and the
 * manager's slot work on this object's own fields, so a change here reaches trips already under
 * way.
 */
#include "production/RestaurantController.h"

#include <cstddef>
#include <string>

#include "economy/Database.h"
#include "economy/Enums.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/KitchenController.h"
#include "production/LevelUpArrows.h"
#include "production/ProductionChain.h"
#include "production/SceneScale.h"
#include "production/WaiterController.h"
#include "rewards/BoostManager.h"
#include "rewards/JumpCash.h"
#include "rewards/ObjectPool.h"
#include "shell/Tracking.h"

namespace {

constexpr int kSiloStep = 4;
constexpr int kManagerStep = 5;
// Affordable levels from which each level-up arrow shows.

}  // namespace

// Gives nullptr both without a hub and with a hub that has no world, so callers test it before
// they use the level.
RestaurantData* RestaurantController::restaurantData() const {
    GameManager* hub = GameManager::TryInstance();
    return hub && hub->HasWorld() ? &hub->World().restaurant : nullptr;
}

void RestaurantController::Initialize() {
    if (restaurantData() == nullptr) {
        Log::Get().error("The silo was initialised without its saved record");
        return;
    }
    GameManager& hub = GameManager::Instance();
    if (potFruits != nullptr) {
        potFruits->SetActive(hub.database != nullptr && hub.database->cash > kPotFruits);
    }
    // A repeated Initialize starts from no sellers. The list has to be cleared with the nodes,
    // because SetWaiter counts from its size and would otherwise make no new ones.
    for (WaiterController* waiter : waiterController) {
        waiter->node()->Destroy();
    }
    waiterController.clear();
    if (managerController != nullptr) {
        // The slot receives a way to start the sellers and the address of this station's
        // multipliers; both refer to this object and hold only while it exists.
        managerController->managerAssign = [this] { StartTransport(); };
        managerController->boostController = &boostController;
    }
    // Initialize can run more than once; the flag keeps a single subscription, so one cash change
    // is handled once.
    if (!listening) {
        hub.onCashChange.Subscribe(*this, [this](double cash) { OnCashChange(cash); });
        listening = true;
    }
    // The figures come first because the seller count below is taken from them, and with a manager
    // seated SetWaiter also dispatches the sellers, whose trips read figures and multipliers.
    ReadProperties();
    ShowLevel();
    boostController.Refresh();
    SetWaiter(restaurantProperties.waiter);
}

void RestaurantController::SetWaiter(int count) {
    if (restaurantGroup == nullptr || gatheringPoint == nullptr || !waiterTemplate) {
        Log::Get().error("The silo has no seller template, sellers' group or counter");
        return;
    }
    // Starts at the current size, so just the missing sellers are made: with 2 present and a count
    // of 4 it runs for 2 and 3. A count at or below the size makes none.
    for (int i = static_cast<int>(waiterController.size()); i < count; ++i) {
        Node* view = waiterTemplate.Instantiate(*restaurantGroup);
        WaiterController* waiter = view ? view->GetComponent<WaiterController>() : nullptr;
        if (waiter == nullptr) {
            Log::Get().error("The seller template made no WaiterController");
            if (view != nullptr) {
                view->Destroy();
            }
            return;
        }
        view->SetLocalScale(1.0f);
        // One step is 0.3 * 146 = 43.8 canvas units, so the third seller (i = 2) rests 87.6 units
        // left of the counter.
        float left = kWaiterSpacing * static_cast<float>(i) * kCanvasUnitsPerSceneUnit;
        view->SetPosition(gatheringPoint->position() - Vec2{left, 0.0f});
        waiterController.push_back(waiter);
        // Must follow SetPosition: the seller records the place where it stands now as its resting
        // place.
        waiter->Initialize(elevatorController, this);
    }
    if (managerController != nullptr && managerController->hasManager) {
        StartTransport();
    }
}

void RestaurantController::StartTransport() {
    for (WaiterController* waiter : waiterController) {
        if (waiter->isIdle) {
            waiter->StartTransport();
        }
    }
    // The first dispatch that finds this step open closes it, whether a tap or the manager caused
    // it and even if no seller was idle.
    if (!GameManager::IsDoneTutorial(kSiloStep)) {
        GameManager::TutorialDone(kSiloStep);
        if (tutorial_4 != nullptr) {
            tutorial_4->SetActive(false);
        }
        Tracking::Instance().Tutorial_Done("Step4");
    }
}

void RestaurantController::SetCash(double cash) {
    // The argument is plain fruit. With a total multiplier of 2, 50 fruit hands 100 to the hub,
    // and the floating amount shows the same 100.
    double sale = static_cast<double>(BoostManager::Instance().totalEffective) * cash;
    GameManager::Instance().SetCash(sale);
    if (cash <= 0.0) {
        return;
    }
    if (jumpCashPosition != nullptr && jumpCashTemplate) {
        Node* amount = ObjectPool::Instance().Spawn(jumpCashTemplate, kJumpCashName, jumpCashPosition->position());
        if (amount != nullptr) {
            amount->SetParent(*jumpCashPosition);
            amount->SetLocalScale(1.0f);
            // Made under the pool; placed again now that it hangs under the marker.
            amount->SetPosition(jumpCashPosition->position());
            if (JumpCash* jump = amount->GetComponent<JumpCash>()) {
                jump->Init(sale);
            }
        }
    }
    // While this step is open, a sale that makes a manager affordable passes the hint to the
    // branch at floor 0, the front of the list.
    if (!GameManager::IsDoneTutorial(kManagerStep) && IsShowFruitPrice()) {
        ProductionChain* chain = ProductionChain::TryInstance();
        if (chain != nullptr && !chain->kitchenController.empty()) {
            chain->kitchenController.front()->Tutorial_5();
        }
    }
}

void RestaurantController::Upgrade() {
    if (restaurantData() == nullptr) {
        return;
    }
    ReadProperties();
    // Sellers are added here, not removed. Those already walking keep their trip and meet the new
    // figures at their next step.
    if (restaurantProperties.waiter > static_cast<int>(waiterController.size())) {
        SetWaiter(restaurantProperties.waiter);
    }
    ShowLevel();
}

void RestaurantController::OnCashChange(double cash) {
    const RestaurantData* record = restaurantData();
    if (record == nullptr) {
        return;
    }
    // The silo's price reduction goes into the count, so the arrows reflect what the player would
    // really pay.
    int affordable = GameProcess::Instance().GetMaxUpgradeLevel(cash, boostController.upgradeCostReduced,
                                                                 record->level, Location::Restaurant, 0);
    ShowLevelUpArrows(levelUp, affordable);
}

void RestaurantController::EnableDIsablePotFruits(bool isEnable) {
    if (potFruits != nullptr) {
        potFruits->SetActive(isEnable);
    }
}

bool RestaurantController::IsShowFruitPrice() const { return GameManager::Instance().IsShowFruitPrice(); }

RestaurantProperties RestaurantController::PropertiesAt(int level) const {
    // The walk is measured from the markers on each call: 292 canvas units between them count as
    // 2.0. Nothing stored changes, so a level not yet bought can be asked for.
    return GameProcess::Instance().GetRestaurantProperties(SceneDistance(gatheringPoint, exploitedPoint), level);
}

// Needs a saved record, as does ShowLevel; Initialize and Upgrade check for it before calling
// either.
void RestaurantController::ReadProperties() { restaurantProperties = PropertiesAt(restaurantData()->level); }

void RestaurantController::ShowLevel() {
    if (levelText != nullptr) {
        GameUtilities::String::ToText(*levelText, std::to_string(restaurantData()->level));
    }
}

void RestaurantController::RequiredFields(Wiring& wiring) const {
    wiring.Need("managerController", managerController)
        .Need("elevatorController", elevatorController)
        .Need("waiterTemplate", static_cast<bool>(waiterTemplate))
        .Need("restaurantGroup", restaurantGroup)
        .Need("exploitedPoint", exploitedPoint)
        .Need("gatheringPoint", gatheringPoint)
        .Need("jumpCashTemplate", static_cast<bool>(jumpCashTemplate))
        .Need("jumpCashPosition", jumpCashPosition)
        .Need("potFruits", potFruits)
        .Need("levelText", levelText)

        .Need("tutorial_4", tutorial_4);
    NeedLevelUpArrows(wiring, levelUp);
}
