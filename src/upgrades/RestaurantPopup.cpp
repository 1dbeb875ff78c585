#include "upgrades/RestaurantPopup.h"

#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "production/RestaurantController.h"
#include "production/SceneScale.h"

namespace {

std::vector<double> Figures(const RestaurantProperties& properties) {
    return {static_cast<double>(properties.waiter), static_cast<double>(properties.walkingSpeed),
            properties.loadPerWaiter, properties.loadingSpeed, properties.transportation};
}

}  // namespace

void RestaurantPopup::Awake() { ListenToCash(*this); }

void RestaurantPopup::Show() { Refresh(); }

UpgradeNames RestaurantPopup::names() const { return {"SiloUpgrade", "UpgradeSiloLevel", "Silo_Upgrade"}; }

int* RestaurantPopup::savedLevel() const {
    RestaurantData* record = restaurantController != nullptr ? restaurantController->restaurantData() : nullptr;
    return record != nullptr ? &record->level : nullptr;
}

int RestaurantPopup::reduce() const {
    return restaurantController != nullptr ? restaurantController->boostController.upgradeCostReduced : 0;
}

std::vector<UpgradePopup::FigureText> RestaurantPopup::figureTexts() const {
    return {{currentWaiter, nextWaiter, FigureForm::Count},
            {currentSpeed, nextSpeed, FigureForm::Speed},
            {currentLoadPerWaiter, nextLoadPerWaiter, FigureForm::Amount},
            {currentLoading, nextLoading, FigureForm::Rate},
            {currentTotal, nextTotal, FigureForm::Rate}};
}

std::vector<double> RestaurantPopup::CurrentFigures() const {
    return restaurantController != nullptr ? Figures(restaurantController->restaurantProperties)
                                           : std::vector<double>{};
}

std::vector<double> RestaurantPopup::FiguresAt(int level) const {
    if (restaurantController == nullptr) {
        return {};
    }
    // The sellers walk between the same two points the silo measures its own figures by.
    float distance = SceneDistance(restaurantController->gatheringPoint, restaurantController->exploitedPoint);
    return Figures(GameProcess::Instance().GetRestaurantProperties(distance, level));
}

void RestaurantPopup::UpgradeStation() {
    if (restaurantController != nullptr) {
        restaurantController->Upgrade();
    }
}

void RestaurantPopup::RequiredFields(Wiring& wiring) const {
    NeedCommonViews(wiring);
    wiring.Need("restaurantController", restaurantController);
}
