/*
 * Feeds the shared upgrade popup with the silo's data. UpgradePopup does the pricing, writing and
 * buying and calls back into these overrides for the saved level, the price reduction, the texts
 * and the numbers. Each override reads through restaurantController when asked, so nothing is
 * cached here, and each has a harmless answer when the controller is null.
 */
#include "upgrades/RestaurantPopup.h"

#include "economy/Database.h"
#include "production/RestaurantController.h"

namespace {

// The order here must match figureTexts(), since the base pairs the two lists by index: the third
// number lands in the third pair of texts.
std::vector<double> Figures(const RestaurantProperties& properties) {
    return {static_cast<double>(properties.waiter), static_cast<double>(properties.walkingSpeed),
            properties.loadPerWaiter, properties.loadingSpeed, properties.transportation};
}

}  // namespace

void RestaurantPopup::Awake() { ListenToCash(*this); }

// Refresh also activates the panel when it is closed, so no separate opening step is needed.
void RestaurantPopup::Show() { Refresh(); }

UpgradeNames RestaurantPopup::names() const { return {"SiloUpgrade", "UpgradeSiloLevel", "Silo_Upgrade"}; }

// Points into the stored record itself, because Upgrade() raises the level by writing through this
// pointer. A null result makes the base refuse to show or buy.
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

// Asks for the properties at another level, so a preview leaves the station's own figures alone.
std::vector<double> RestaurantPopup::FiguresAt(int level) const {
    return restaurantController != nullptr ? Figures(restaurantController->PropertiesAt(level)) : std::vector<double>{};
}

// Runs after the base has stored the new level.
void RestaurantPopup::UpgradeStation() {
    if (restaurantController != nullptr) {
        restaurantController->Upgrade();
    }
}

void RestaurantPopup::RequiredFields(Wiring& wiring) const {
    NeedCommonViews(wiring);
    wiring.Need("restaurantController", restaurantController);
}
