#pragma once

#include <vector>

#include "platform/engine/Singleton.h"
#include "platform/engine/WeakRef.h"
#include "upgrades/UpgradePopup.h"

class KitchenController;

// The upgrade popup of the branches: one serves them all, and the branch that opens it passes itself.
class KitchenPopup : public Singleton<KitchenPopup>, public UpgradePopup {
public:
    // Wired by the scene builder, beside the texts every upgrade popup has.
    Text* currentTransporter = nullptr;
    Text* nextTransporter = nullptr;
    Text* currentSpeed = nullptr;
    Text* nextSpeed = nullptr;
    Text* currentWorking = nullptr;
    Text* nextWorking = nullptr;
    Text* currentCapacity = nullptr;
    Text* nextCapacity = nullptr;

    void Awake() override;
    // Remembers the branch, shows its figures and opens the popup.
    void Show(KitchenController& kitchen);
    // The branch shown; nullptr while the popup is closed.
    KitchenController* kitchenController() const { return kitchen.Get(); }

protected:
    void RequiredFields(Wiring& wiring) const override;

    Location kind() const override { return Location::Kitchen; }
    UpgradeNames names() const override;
    int floor() const override;
    int* savedLevel() const override;
    int reduce() const override;
    std::vector<FigureText> figureTexts() const override;
    std::vector<double> CurrentFigures() const override;
    std::vector<double> FiguresAt(int level) const override;
    void UpgradeStation() override;
    void Forget() override;

private:
    WeakRef<KitchenController> kitchen;
};
