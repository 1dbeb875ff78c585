/*
 * Supplies the shared upgrade popup with the lift's side of the work: event names, saved level,
 * cost reduction, figures now and at another level, and the upgrade itself. Everything is read
 * from the lift's controller at each call. Without a controller the answers are neutral: no level,
 * no reduction and empty figures.
 */
#include "upgrades/ElevatorPopup.h"

#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "production/ElevatorController.h"

namespace {

// The order is load, speed, loading, total, and figureTexts lists its rows in the same order. A
// figure added or moved here must be added or moved there too.
std::vector<double> Figures(const ElevatorProperties& properties) {
    return {properties.load, static_cast<double>(properties.movementSpeed), properties.loadingSpeed,
            properties.transportation};
}

}  // namespace

void ElevatorPopup::Awake() { ListenToCash(*this); }

void ElevatorPopup::Show() { Refresh(); }

UpgradeNames ElevatorPopup::names() const { return {"TrunkUpgrade", "UpgradeMonkeyLevel", "Monkey_Upgrade"}; }

int* ElevatorPopup::savedLevel() const {
    ElevatorData* record = elevatorController != nullptr ? elevatorController->elevatorData() : nullptr;
    // Points into the lift's own record, not at a copy, so it is valid only as long as that
    // record.
    return record != nullptr ? &record->level : nullptr;
}

int ElevatorPopup::reduce() const {
    return elevatorController != nullptr ? elevatorController->boostController.upgradeCostReduced : 0;
}

std::vector<UpgradePopup::FigureText> ElevatorPopup::figureTexts() const {
    // Each row pairs the text for the present figure with the one for the next, and says how the
    // number is written.
    return {{currentLoad, nextLoad, FigureForm::Amount},
            {currentSpeed, nextSpeed, FigureForm::Speed},
            {currentLoading, nextLoading, FigureForm::Rate},
            {currentTotal, nextTotal, FigureForm::Rate}};
}

std::vector<double> ElevatorPopup::CurrentFigures() const {
    return elevatorController != nullptr ? Figures(elevatorController->elevatorProperties) : std::vector<double>{};
}

std::vector<double> ElevatorPopup::FiguresAt(int level) const {
    // Asks for the figures of a given level without upgrading the lift.
    return elevatorController != nullptr ? Figures(elevatorController->PropertiesAt(level)) : std::vector<double>{};
}

void ElevatorPopup::UpgradeStation() {
    if (elevatorController != nullptr) {
        elevatorController->Upgrade();
    }
}

void ElevatorPopup::WriteTitle() {
    if (title != nullptr) {
        GameUtilities::String::ToText(*title, kTitle);
    }
}

void ElevatorPopup::RequiredFields(Wiring& wiring) const {
    NeedCommonViews(wiring);
    wiring.Need("elevatorController", elevatorController).Need("title", title);
}
