#include "production/RestaurantController.h"

#include <string>

#include "economy/Database.h"
#include "hub/GameManager.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/SceneScale.h"

namespace {
// More fruit than this fills the silo's pot.
constexpr double kPotFruits = 100.0;
}  // namespace

RestaurantData* RestaurantController::restaurantData() const {
    GameManager* hub = GameManager::TryInstance();
    return hub && hub->HasWorld() ? &hub->World().restaurant : nullptr;
}

void RestaurantController::Initialize() {
    const RestaurantData* record = restaurantData();
    if (record == nullptr) {
        Log::Get().error("The silo was initialised without its saved record");
        return;
    }
    const GameManager& hub = GameManager::Instance();
    if (potFruits != nullptr) {
        potFruits->SetActive(hub.database != nullptr && hub.database->cash > kPotFruits);
    }
    restaurantProperties = GameProcess::Instance().GetRestaurantProperties(SceneDistance(gatheringPoint, exploitedPoint),
                                                                           record->level);
    if (levelText != nullptr) {
        GameUtilities::String::ToText(*levelText, std::to_string(record->level));
    }
}

void RestaurantController::RequiredFields(Wiring& wiring) const {
    wiring.Need("managerController", managerController)
        .Need("exploitedPoint", exploitedPoint)
        .Need("gatheringPoint", gatheringPoint)
        .Need("potFruits", potFruits)
        .Need("levelText", levelText);
}
