#pragma once

#include <vector>

#include "platform/engine/Controller.h"
#include "upgrades/UpgradePopup.h"

class ElevatorController;

// The upgrade popup of the monkey lift.
class ElevatorPopup : public Controller, public UpgradePopup {
public:
    static constexpr const char* kTitle = "Jim The Capuchin";

    // Wired by the scene builder, beside the texts every upgrade popup has.
    ElevatorController* elevatorController = nullptr;
    Text* title = nullptr;
    Text* currentLoad = nullptr;
    Text* nextLoad = nullptr;
    Text* currentSpeed = nullptr;
    Text* nextSpeed = nullptr;
    Text* currentLoading = nullptr;
    Text* nextLoading = nullptr;

    void Awake() override;
    // Shows the lift's figures and opens the popup.
    void Show();

protected:
    void RequiredFields(Wiring& wiring) const override;

    Location kind() const override { return Location::Elevator; }
    UpgradeNames names() const override;
    int* savedLevel() const override;
    int reduce() const override;
    std::vector<FigureText> figureTexts() const override;
    std::vector<double> CurrentFigures() const override;
    std::vector<double> FiguresAt(int level) const override;
    void UpgradeStation() override;
    void WriteTitle() override;
};
