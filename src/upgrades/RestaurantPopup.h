#pragma once

#include <vector>

#include "platform/engine/Controller.h"
#include "upgrades/UpgradePopup.h"

class RestaurantController;

// The upgrade popup of the silo and its sellers.
class RestaurantPopup : public Controller, public UpgradePopup {
public:
    // Wired by the scene builder, beside the texts every upgrade popup has.
    RestaurantController* restaurantController = nullptr;
    Text* currentWaiter = nullptr;
    Text* nextWaiter = nullptr;
    Text* currentSpeed = nullptr;
    Text* nextSpeed = nullptr;
    Text* currentLoadPerWaiter = nullptr;
    Text* nextLoadPerWaiter = nullptr;
    Text* currentLoading = nullptr;
    Text* nextLoading = nullptr;

    void Awake() override;
    // Shows the silo's figures and opens the popup.
    void Show();

protected:
    void RequiredFields(Wiring& wiring) const override;

    Location kind() const override { return Location::Restaurant; }
    UpgradeNames names() const override;
    int* savedLevel() const override;
    int reduce() const override;
    std::vector<FigureText> figureTexts() const override;
    std::vector<double> CurrentFigures() const override;
    std::vector<double> FiguresAt(int level) const override;
    void UpgradeStation() override;
};
