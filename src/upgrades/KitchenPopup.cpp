/*
 * Supplies the shared upgrade popup with the figures, saved level and upgrade of whichever branch
 * opened it. Show sets the branch, the overrides read through it, and Forget clears it. Each
 * override tests the reference first, so with no branch the popup gets floor 0, no level, no
 * reduction and no figures.
 */
#include "upgrades/KitchenPopup.h"

#include "economy/Database.h"
#include "production/KitchenController.h"

void KitchenPopup::Awake() { ListenToCash(*this); }

void KitchenPopup::Show(KitchenController& branch) {
    // Set before Refresh, since the overrides that supply the figures read this branch.
    kitchen = &branch;
    Refresh();
}

UpgradeNames KitchenPopup::names() const { return {"BranchUpgrade", "UpgradeBranchLevel", "Branch_Upgrade"}; }

int KitchenPopup::floor() const {
    const KitchenData* record = kitchen ? kitchen->kitchenData() : nullptr;
    return record != nullptr ? record->floor : 0;
}

int* KitchenPopup::savedLevel() const {
    KitchenData* record = kitchen ? kitchen->kitchenData() : nullptr;
    // Points into the branch's own record, so it should not be kept once another branch is shown.
    return record != nullptr ? &record->level : nullptr;
}

int KitchenPopup::reduce() const { return kitchen ? kitchen->boostController.upgradeCostReduced : 0; }

std::vector<UpgradePopup::FigureText> KitchenPopup::figureTexts() const {
    // The rows follow the order of Figures below: total, transporters, walking speed, working
    // speed, capacity. Changing one list means changing the other.
    return {{currentTotal, nextTotal, FigureForm::Rate},
            {currentTransporter, nextTransporter, FigureForm::Count},
            {currentSpeed, nextSpeed, FigureForm::Speed},
            {currentWorking, nextWorking, FigureForm::Rate},
            {currentCapacity, nextCapacity, FigureForm::Amount}};
}

namespace {

std::vector<double> Figures(const KitchenProperties& properties) {
    // The figures all travel as double, whatever their own type; figureTexts gives the form each
    // is written in.
    return {properties.totalExtraction, static_cast<double>(properties.transporter),
            static_cast<double>(properties.walkingSpeed), properties.workingSpeed, properties.transporterCapacity};
}

}  // namespace

std::vector<double> KitchenPopup::CurrentFigures() const {
    return kitchen ? Figures(kitchen->kitchenProperties) : std::vector<double>{};
}

std::vector<double> KitchenPopup::FiguresAt(int level) const {
    if (!kitchen) {
        return {};
    }
    return Figures(kitchen->PropertiesAt(level));
}

void KitchenPopup::UpgradeStation() {
    if (kitchen) {
        kitchen->Upgrade();
    }
}

void KitchenPopup::RequiredFields(Wiring& wiring) const { NeedCommonViews(wiring); }

// From here on kitchenController() returns nullptr.
void KitchenPopup::Forget() { kitchen = nullptr; }
