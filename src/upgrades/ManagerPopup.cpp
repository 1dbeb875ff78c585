/*
 * Runs the list in which fairies are hired, seated, taken out and sold for one station. Every Show
 * goes through Open, which stores the station's kind and floor; later calls find the slot, the
 * recruitment counter and the price from those two values. Rows are pooled: hiding one frees it,
 * and CreateProfileItem takes a hidden row before making another. Seating is left to
 * ProductionChain, records and money to the hub, and a completed hire, move or sale ends in
 * ListChanged so that the view follows.
 */
#include "upgrades/ManagerPopup.h"

#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "economy/NumberText.h"
#include "economy/Rounding.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Color.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "rewards/BoostManager.h"
#include "shell/Notification.h"
#include "shell/RemoteConfig.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"
#include "upgrades/ManagerItem.h"
#include "upgrades/SellManagerPopup.h"

namespace {

// The guided steps: opening a branch's fairy seat, then pressing the hire button.
constexpr int kSeatStep = 5;
constexpr int kHireStep = 6;

// The share of its price a fairy sold without a video refunds.
constexpr double kHalfPrice = 0.5;

// The price label's colours: in fruit, and in crystals.
const Color kFruitAffordable = Color::FromBytes(255, 236, 175);
const Color kFruitTooDear = Color::FromBytes(238, 238, 238);
const Color kCrystalAffordable = Color::FromBytes(238, 238, 238);
const Color kCrystalTooDear = Color::FromBytes(255, 255, 255);

constexpr const char* kBranchTitle = "Branch Fairy";
constexpr const char* kLiftTitle = "Jim\u2019s Fairy";
constexpr const char* kSiloTitle = "Silo Fairy";
// Shared by the branches and the silo.
constexpr const char* kWeaselText = "A Fairy Will Keep The Weasel Going";
constexpr const char* kLiftText = "A Fairy Will\u00A0Remind Jim\u00A0To Climb";

void PlaySound(const char* clip) {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(clip);
    }
}

}  // namespace

void ManagerPopup::Awake() {
    // Cash changes arrive while the list is closed too, so OnCashChange tests open itself.
    GameManager::Instance().onCashChange.Subscribe(*this, [this](double cash) { OnCashChange(cash); });
}

void ManagerPopup::Start() {
    SetShown(tutorial_6, StepSixDue());
    SetShown(hireSpecialButton, GameManager::IsDoneTutorial(kHireStep));
}

void ManagerPopup::Show(KitchenController& kitchen) {
    Open(Location::Kitchen, kitchen.floor, kBranchTitle, kWeaselText);
}

void ManagerPopup::Show(ElevatorController&) { Open(Location::Elevator, 0, kLiftTitle, kLiftText); }

void ManagerPopup::Show(RestaurantController&) { Open(Location::Restaurant, 0, kSiloTitle, kWeaselText); }

void ManagerPopup::Open(Location station, int stationFloor, const std::string& title,
                        const std::string& emptySlotText) {
    GameManager& hub = GameManager::Instance();
    // Checked before any state changes, because the fairy loop and the price below read the world.
    if (!hub.HasWorld()) {
        Log::Get().error("The fairy list was opened before the world was loaded");
        return;
    }
    // Frees every row, including those left from another station when Show is called without a
    // Close between.
    for (ManagerItem* row : profileItem) {
        row->node()->SetActive(false);
    }
    // These three have to be set before the calls below: OpenSlot returns nullptr and
    // PriceHireButton does nothing while open is false, and both work from kind and floor.
    open = true;
    kind = station;
    floor = stationFloor;
    GameUtilities::String::ToText(headerText, title);
    // The header pictures are listed in the order of the station kinds.
    const auto header = static_cast<std::size_t>(kind);
    // With too few pictures the header keeps its former one instead of reading past the end of the
    // list.
    if (topHeader != nullptr && header < headerSprites.size()) {
        topHeader->sprite = headerSprites[header];
    }

    // Written even while a fairy works here: taking it out shows the empty slot's text.
    GameUtilities::String::ToText(nofairyLableText, emptySlotText);
    ManagerController* slot = OpenSlot();
    if (slot != nullptr && slot->hasManager) {
        SetShown(noFairyLabel, false);
        CreateProfileItem(*assignContent, slot->profileId);
    } else {
        SetShown(noFairyLabel, true);
    }
    std::size_t count = hub.World().profile.size();
    // Each new row goes to the top of its list, so the idle fairies appear in reverse of the hub's
    // order: ids met as 4, 7, 9 are shown as 9, 7, 4.
    for (std::size_t i = 0; i < count; ++i) {
        int id = hub.ProfileId(i);
        const ManagerProfile* fairy = hub.Profile(id);
        // A working fairy of this kind is left out: it is either in the row made above or seated
        // at another branch.
        if (fairy != nullptr && fairy->location == kind && !fairy->assign) {
            CreateProfileItem(*unassignContent, id);
        }
    }
    ListChanged();
    PriceHireButton();
    SetShown(getFreeFairyButton, true);

    PlaySound("Popup");
    SetShown(targetPopup, true);
    if (kind == Location::Kitchen) {
        SetShown(tutorial_6, StepSixDue());
    }
    Tracking::Instance().ScreenVisit(kScreenName, "Activity");
}

// Rows are hidden, not destroyed, and stay in profileItem for the next Open. The kind and floor
// keep their last values, so open alone tells whether they count.
void ManagerPopup::Close() {
    open = false;
    for (ManagerItem* row : profileItem) {
        row->node()->SetActive(false);
    }
    SetShown(targetPopup, false);
    Tracking::Instance().InteractionEvent("ClosePopup", kScreenName);
}

void ManagerPopup::HireManager(bool noJunior) {
    HireManagerApply(noJunior);
    if (StepSixDue()) {
        GameManager::TutorialDone(kHireStep);
        SetShown(hireSpecialButton, true);
        SetShown(tutorial_6, false);
        Tracking::Instance().Tutorial_Done("Step6");
        // HireManagerApply raises the change before the special section appears and the guide
        // goes, so it is raised again for the view to restack with them.
        ListChanged();
    }
}

void ManagerPopup::GetItFreeFairy() {
    HireManagerApply(true);
    Tracking::Instance().ClickItemEvent("GetItFree", "UpgradeFairy");
}

// The price is found and checked first, and a refusal returns before the counter, the records or
// the slot change. After that the fairy is counted, stored, seated or listed, and only then paid
// for. With noJunior true both prices stay 0, so neither the checks nor the payments run.
void ManagerPopup::HireManagerApply(bool noJunior) {
    if (!open) {
        return;
    }
    GameManager& hub = GameManager::Instance();
    GameProcess& process = GameProcess::Instance();
    // Read once: the price check and the payment follow the same currency.
    const bool fruit = IsShowFruitPrice();
    // The number of earlier hires of this kind sets the price. It is raised only after the checks,
    // so a refused hire leaves the next price as it was.
    const int counter = Recruitment();
    double fruitPrice = 0.0;
    int crystalPrice = 0;
    if (!noJunior) {
        if (fruit) {
            fruitPrice = process.GetManagerFruitPrice(counter, kind);
            if (hub.database->cash < fruitPrice) {
                Notification::Instance().Warning(kNotEnoughFruits);
                BoostManager::Instance().ShowPopup(true);
                return;
            }
        } else {
            crystalPrice = process.GetManagerCrystalPrice(counter);
            if (hub.GetDiamond() < crystalPrice) {
                Notification::Instance().Warning(kNotEnoughCrystals);
                Notification::Instance().Warning(kNotEnoughCrystals);
                PlaySound("Notification");
                return;
            }
        }
    }

    ManagerProfile fairy = process.GetManagerProfile(kind, fruit ? fruitPrice : crystalPrice, noJunior);
    // Free hires count too: a counter of 3 becomes 4 either way, and the next paid hire is priced
    // for 4.
    Recruitment() += 1;
    ManagerController* slot = OpenSlot();
    const bool seat = slot != nullptr && !slot->hasManager;
    // The seat is written into the record before AddProfile, because from then on the fairy is
    // reached by its id alone. The floor is set for a branch only, as the lift and the silo have
    // one slot each.
    if (seat) {
        fairy.assign = true;
        if (kind == Location::Kitchen) {
            fairy.kitchenFloor = floor;
        }
    }
    // PlaceFairy and the row both take the hub's id, so the record has to be stored first.
    const int id = hub.AddProfile(fairy);
    if (seat) {
        ProductionChain::Instance().PlaceFairy(id);
        CreateProfileItem(*assignContent, id);
    } else {
        CreateProfileItem(*unassignContent, id);
    }

    SetShown(noFairyLabel, false);
    if (fruit && fruitPrice != 0.0) {
        // SetCash takes a change, not a new balance: a price of 500 is passed as -500, and a sale
        // passes its refund as a positive amount.
        hub.SetCash(-fruitPrice);
        Tracking::Instance().CurrencySpendEvent("Assign_Fairy", "fruit", NumberText(fruitPrice));
    } else if (!fruit && crystalPrice != 0) {
        hub.SetDiamond(-crystalPrice);
        Tracking::Instance().CurrencySpendEvent("Assign_Fairy", "crystal", std::to_string(crystalPrice));
    }
    // A crystal hire and a free one change no fruit, so no cash change reprices the button.
    PriceHireButton();
    hub.IdleCashCompute();
    PlaySound("Paper");
    ListChanged();
}

void ManagerPopup::Assign(int profileId) {
    ManagerController* slot = OpenSlot();
    if (slot == nullptr || GameManager::Instance().Profile(profileId) == nullptr) {
        return;
    }
    if (slot->hasManager) {
        // A fairy working here leaves through its own row when one is shown; without a row its
        // record is marked idle here and the list's own Unassign takes it out. The lookup must
        // come before the new row is made below, since that row goes to the top and TopRow would
        // find it instead.
        if (ManagerItem* working = TopRow(*assignContent)) {
            working->Unassign();
        } else if (ManagerProfile* seated = slot->managerProfile()) {
            seated->assign = false;
            Unassign(slot->profileId);
        }
    }
    // Has to follow the block above, because Unassign shows this label.
    SetShown(noFairyLabel, false);
    CreateProfileItem(*assignContent, profileId);
    // Marks the fairy assigned, with this branch's floor for a branch fairy, and seats it.
    ProductionChain::Instance().MoveFairy(profileId, kind, floor);
    GameManager::Instance().IdleCashCompute();
    ListChanged();
}

// Adds the idle row but hides none, so a row the fairy still has in the working area is not
// touched here.
void ManagerPopup::Unassign(int profileId) {
    ProductionChain::Instance().TakeOutFairy(profileId);
    CreateProfileItem(*unassignContent, profileId);
    // The working area shows no one now: it says what a fairy would do here.
    SetShown(noFairyLabel, true);
    GameManager::Instance().IdleCashCompute();
    ListChanged();
}

void ManagerPopup::SellConfirm(int profileId, ManagerItem& row) {
    if (sellManager == nullptr) {
        return;
    }
    // The callbacks run after this call has returned, so they keep the row's address and not the
    // reference. The first sells at half price, the second at the full price.
    ManagerItem* sold = &row;
    sellManager->Show(
        profileId, [this, profileId, sold] { SellFor(profileId, sold, false); },
        [this, profileId, sold] { SellFor(profileId, sold, true); });
}

void ManagerPopup::SellFor(int profileId, ManagerItem* row, bool fullPrice) {
    GameManager& hub = GameManager::Instance();
    // Looked up afresh, because the fairy may have left the world while the confirmation was open;
    // it then brings no refund.
    ManagerProfile* fairy = hub.Profile(profileId);
    if (fairy == nullptr) {
        Log::Get().warn("Fairy {0} is no longer in the world; there is nothing to sell", profileId);
        return;
    }
    // Worked out before RemoveProfile, after which the record must not be read. A price of 1000
    // refunds 500 at half price and 1000 in full.
    const double refund = RoundEven(fullPrice ? fairy->price : fairy->price * kHalfPrice);
    // A working fairy leaves its slot while the hub still has its record, since TakeOutFairy is
    // given nothing but the id.
    if (fairy->assign) {
        ProductionChain::Instance().TakeOutFairy(profileId);
        hub.IdleCashCompute();
    }
    hub.SetCash(refund);
    hub.RemoveProfile(profileId);
    // The row may have been reused for another fairy since the confirmation opened; it then stays
    // as it is.
    if (row != nullptr && row->profileId == profileId) {
        row->node()->SetActive(false);
    }
    Notification::Instance().Warning("Manager sold for <color=#FBFF00FF>" + GameUtilities::Currencies::Convert(refund) +
                                     "</color> coin");
    ListChanged();
}

// The amount passed in is unused: pricing reads the cash from the hub's database.
void ManagerPopup::OnCashChange(double) {
    if (open) {
        PriceHireButton();
    }
}

bool ManagerPopup::IsShowFruitPrice() const {
    // Any value other than kFruits means prices in crystals.
    return RemoteConfigValues(GameManager::Instance().store).fairyButton() == RemoteConfigValues::kFruits;
}

// Also nullptr when there is no production chain, so callers have to test the result even while
// the list is open.
ManagerController* ManagerPopup::OpenSlot() const {
    if (!open) {
        return nullptr;
    }
    ProductionChain* chain = ProductionChain::TryInstance();
    return chain ? chain->Slot(kind, floor) : nullptr;
}

ManagerItem* ManagerPopup::CreateProfileItem(Node& parent, int profileId) {
    ManagerItem* row = nullptr;
    for (ManagerItem* made : profileItem) {
        // A hidden row counts as free, so whatever hides a row gives it up for reuse.
        if (!made->node()->activeSelf()) {
            row = made;
            row->node()->SetActive(true);
            row->node()->SetParent(parent);
            break;
        }
    }
    if (row == nullptr) {
        Node* made = managerItem ? managerItem.Instantiate(parent) : nullptr;
        row = made ? made->GetComponent<ManagerItem>() : nullptr;
        // A failed row is never stored, which lets the loops over profileItem go without null
        // tests. The node already made is destroyed so that it does not stay in the list empty.
        if (row == nullptr) {
            Log::Get().error("The fairy list's row template made no ManagerItem");
            if (made != nullptr) {
                made->Destroy();
            }
            return nullptr;
        }
        profileItem.push_back(row);
    }
    // The newest row comes first, and TopRow relies on this order.
    row->node()->SetAsFirstSibling();
    row->Initialize(profileId);
    if (unassignScroll != nullptr) {
        // Runs for a row put in the working area as well.
        unassignScroll->verticalNormalizedPosition = 1.0f;
    }
    return row;
}

// Hidden rows are skipped because a freed row stays under its last parent until it is reused.
ManagerItem* ManagerPopup::TopRow(const Node& parent) const {
    for (const Node* child : parent.children()) {
        if (ManagerItem* row = child->GetComponent<ManagerItem>(); row != nullptr && child->activeSelf()) {
            return row;
        }
    }
    return nullptr;
}

void ManagerPopup::PriceHireButton() {
    GameManager& hub = GameManager::Instance();
    if (!open || !hub.HasWorld()) {
        return;
    }
    if (IsShowFruitPrice()) {
        HandleFruitHireButton(Recruitment(), kind);
    } else {
        HandleCrystalHireButton(Recruitment());
    }
}

void ManagerPopup::HandleFruitHireButton(int level, Location location) {
    double price = GameProcess::Instance().GetManagerFruitPrice(level, location);
    // Cash equal to the price is enough, in step with HireManagerApply, which refuses only less:
    // with 500 fruit a price of 500 shows as affordable and the hire goes through.
    ShowHirePrice(price, price <= GameManager::Instance().database->cash, fruitsSprite, true);
}

void ManagerPopup::HandleCrystalHireButton(int level) {
    int price = GameProcess::Instance().GetManagerCrystalPrice(level);
    ShowHirePrice(price, GameManager::Instance().GetDiamond() >= price, crystalSprite, false);
}

// A price that is too dear changes only the picture and the colour; refusing the payment is left
// to HireManagerApply.
void ManagerPopup::ShowHirePrice(double price, bool affordable, const std::string& symbol, bool fruit) {
    if (priceSymbol != nullptr) {
        priceSymbol->sprite = symbol;
    }
    if (hireManagerButton != nullptr) {
        hireManagerButton->sprite = affordable ? enableSprite : disableSprite;
    }
    if (managerPriceText != nullptr) {
        managerPriceText->color = fruit ? (affordable ? kFruitAffordable : kFruitTooDear)
                                        : (affordable ? kCrystalAffordable : kCrystalTooDear);
    }
    GameUtilities::String::ToText(managerPriceText, GameUtilities::Currencies::Convert(price));
}

// Call it after the rows have been made or hidden, since the empty-list background depends on
// whether an idle row is still shown. The background is set before the event, so listeners find it
// up to date.
void ManagerPopup::ListChanged() {
    SetShown(NoAvailableFairyBg, unassignContent != nullptr && TopRow(*unassignContent) == nullptr);
    onListChange.Invoke();
}

// True only between the two steps: the seat step done and the hire step not yet.
bool ManagerPopup::StepSixDue() const {
    return !GameManager::IsDoneTutorial(kHireStep) && GameManager::IsDoneTutorial(kSeatStep);
}

// Returns a reference so that a hire can raise the counter in place; the world must be loaded.
// Branches share one counter whatever their floor, so a hire on floor 2 also moves the price on
// floor 5. The return after the switch serves the branches and gives any other value a valid
// reference too.
int& ManagerPopup::Recruitment() {
    Restaurant& world = GameManager::Instance().World();
    switch (kind) {
        case Location::Elevator:
            return world.elevatorRecruitment;
        case Location::Restaurant:
            return world.restaurantRecruitment;
        case Location::Kitchen:
            break;
    }
    return world.kitchenRecruitment;
}

// There must be three header pictures, one for each Location value. unassignScroll is not asked
// for, as CreateProfileItem does without it.
void ManagerPopup::RequiredFields(Wiring& wiring) const {
    wiring.Need("targetPopup", targetPopup)
        .Need("headerText", headerText)
        .Need("topHeader", topHeader)
        .Need("headerSprites", headerSprites.size() == 3)
        .Need("assignContent", assignContent)
        .Need("unassignContent", unassignContent)
        .Need("noFairyLabel", noFairyLabel)
        .Need("nofairyLableText", nofairyLableText)
        .Need("NoAvailableFairyBg", NoAvailableFairyBg)
        .Need("hireManagerButton", hireManagerButton)
        .Need("enableSprite", !enableSprite.empty())
        .Need("disableSprite", !disableSprite.empty())
        .Need("managerPriceText", managerPriceText)
        .Need("priceSymbol", priceSymbol)
        .Need("fruitsSprite", !fruitsSprite.empty())
        .Need("crystalSprite", !crystalSprite.empty())
        .Need("getFreeFairyButton", getFreeFairyButton)
        .Need("hireSpecialButton", hireSpecialButton)
        .Need("tutorial_6", tutorial_6)
        .Need("managerItem", static_cast<bool>(managerItem))
        .Need("sellManager", sellManager);
}
