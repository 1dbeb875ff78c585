/*
 * Lists every station with its fairy and fires all the ready skills at once. Show builds the rows
 * anew in the order lift, silo, branches, counting ready fairies and adding up the branches'
 * output on the way, and makes the popup visible at the end. Close drops the row pointers and then
 * hides the popup, whereupon the rows destroy themselves. Show and Close therefore go in pairs,
 * and overviewItem holds the rows of the current showing.
 */
#include "upgrades/OverviewPopup.h"

#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "managers/ManagerController.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"
#include "upgrades/OverviewItem.h"

namespace {

constexpr const char* kScreenName = "FairyBoost";

bool ReadyFairy(const ManagerController* slot) {
    const ManagerProfile* fairy = slot != nullptr && slot->hasManager ? slot->managerProfile() : nullptr;
    return fairy != nullptr && fairy->state == ManagerState::Ready;
}

// A missing slot gives 0, which a row takes as no fairy.
int FairyId(const ManagerController* slot) { return slot != nullptr ? slot->profileId : 0; }

}  // namespace

// Only a row that was really made is stored, so ActiveAllManager can call each one without a null
// test. On failure the node already made is destroyed and the caller gets nullptr.
OverviewItem* OverviewPopup::AddRow() {
    Node* made = overviewContent != nullptr ? overviewItemTemplate.Instantiate(*overviewContent) : nullptr;
    OverviewItem* row = made != nullptr ? made->GetComponentInChildren<OverviewItem>() : nullptr;
    if (row == nullptr) {
        Log::Get().error("The overview's row template made no OverviewItem");
        if (made != nullptr) {
            made->Destroy();
        }
        return nullptr;
    }
    overviewItem.push_back(row);
    return row;
}

void OverviewPopup::Show() {
    ProductionChain* chain = ProductionChain::TryInstance();
    // Copied again at each showing, so the rows follow the chain's present branches; without a
    // chain there are none.
    kitchen = chain != nullptr ? chain->kitchenController : std::vector<KitchenController*>{};
    int ready = 0;
    if (elevator != nullptr) {
        if (OverviewItem* row = AddRow()) {
            // A station without a record is shown with level 0.
            const ElevatorData* record = elevator->elevatorData();
            row->Initialize(FairyId(elevator->managerController), Location::Elevator,
                            elevator->elevatorProperties.transportation, record != nullptr ? record->level : 0);
        }
        // Counted outside the row test, so a ready fairy still lights the button when its row
        // could not be made.
        ready += ReadyFairy(elevator->managerController) ? 1 : 0;
    }
    if (restaurant != nullptr) {
        if (OverviewItem* row = AddRow()) {
            const RestaurantData* record = restaurant->restaurantData();
            row->Initialize(FairyId(restaurant->managerController), Location::Restaurant,
                            restaurant->restaurantProperties.transportation, record != nullptr ? record->level : 0);
        }
        ready += ReadyFairy(restaurant->managerController) ? 1 : 0;
    }
    double total = 0.0;
    for (KitchenController* branch : kitchen) {
        if (OverviewItem* row = AddRow()) {
            const KitchenData* record = branch->kitchenData();
            row->Initialize(FairyId(branch->managerController), Location::Kitchen,
                            branch->kitchenProperties.totalExtraction, record != nullptr ? record->level : 0);
        }
        ready += ReadyFairy(branch->managerController) ? 1 : 0;
        // Only branches enter the total: two making 10 and 15 give 25 a second, whatever the lift
        // and the silo carry.
        total += branch->kitchenProperties.totalExtraction;
    }
    if (totalExtractionText != nullptr) {
        GameUtilities::String::ToText(*totalExtractionText, GameUtilities::Currencies::Convert(total) + "/s");
    }
    ShowActivateButton(ready > 0);
    onListChange.Invoke();

    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
    // Shown last, when the rows, the total and the button are already filled in.
    if (overviewPopup != nullptr) {
        overviewPopup->SetActive(true);
    }
    Tracking::Instance().ScreenVisit(kScreenName, "Boost");
}

void OverviewPopup::Close() {
    // Cleared before the popup is hidden, since hiding destroys the rows and would leave these
    // pointers dangling. Listeners of the event below then find an empty list.
    overviewItem.clear();
    // Each row removes itself as it is hidden.
    if (overviewPopup != nullptr) {
        overviewPopup->SetActive(false);
    }
    onListChange.Invoke();
    Tracking::Instance().InteractionEvent("ClosePopup", kScreenName);
}

void OverviewPopup::ActiveAllManager() {
    // Greyed before the firing and not worked out again afterwards; the next Show counts the ready
    // fairies anew.
    ShowActivateButton(false);
    // A copy: a fired skill raises the hub's events, whose listeners may open or close this list.
    std::vector<OverviewItem*> rows = overviewItem;
    for (OverviewItem* row : rows) {
        // Called for every row, as a row without a ready, assigned fairy returns at once.
        row->ManagerActivate();
    }
    Tracking::Instance().ClickItemWithScreenNameEvent("FairyMagicActivate", "ActivateAll", kScreenName);
}

void OverviewPopup::ShowActivateButton(bool ready) {
    if (activateButton == nullptr) {
        return;
    }
    activateButton->sprite = ready ? enableSprite : disableSprite;
    // The label is expected as the first child of the button's node; without it only the button's
    // picture changes.
    Node* label = activateButton->node()->GetChild(0);
    if (Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr) {
        text->color = ready ? kReadyLabel : kNoneReadyLabel;
    }
}

void OverviewPopup::RequiredFields(Wiring& wiring) const {
    wiring.Need("activateButton", activateButton)
        .Need("totalExtractionText", totalExtractionText)
        .Need("overviewContent", overviewContent)
        .Need("overviewPopup", overviewPopup)
        .Need("overviewItemTemplate", static_cast<bool>(overviewItemTemplate))
        .Need("elevator", elevator)
        .Need("restaurant", restaurant)
        .Need("enableSprite", !enableSprite.empty())
        .Need("disableSprite", !disableSprite.empty());
}
