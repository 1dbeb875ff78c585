#pragma once

#include <string>
#include <vector>

#include "economy/Enums.h"
#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Template.h"

class ElevatorController;
class Image;
class KitchenController;
class ManagerController;
class ManagerItem;
class Node;
class RestaurantController;
class ScrollArea;
class SellManagerPopup;
class Text;

// The fairy list of one station kind, opened from a station's fairy seat: the fairy working there,
// the idle fairies of that kind, and hiring for fruit or honey crystals (as the remote switch says
// at each display and hire) or for free. Fairies are named by the hub's ids and read through the
// hub at every use; the station it is open for is kept as its kind and floor.
class ManagerPopup : public Singleton<ManagerPopup> {
public:
    // The warnings of a hire that cannot be paid.
    static constexpr const char* kNotEnoughFruits = "Not Enough Fruits";
    static constexpr const char* kNotEnoughCrystals = "Not Enough Honey Crystals";
    // Where the list's own reports and skill firings say they come from.
    static constexpr const char* kScreenName = "EditFairy";

    // Wired by the scene builder.
    Node* targetPopup = nullptr;
    Text* headerText = nullptr;
    Image* topHeader = nullptr;
    // The header pictures of a branch, the lift and the silo, in the order of Location.
    std::vector<std::string> headerSprites;
    // The working fairy's area and the idle fairies' list; rows are children of either.
    Node* assignContent = nullptr;
    Node* unassignContent = nullptr;
    // The idle list's scroll view, brought back to its top whenever a row joins it.
    ScrollArea* unassignScroll = nullptr;
    Node* noFairyLabel = nullptr;
    Text* nofairyLableText = nullptr;
    Node* NoAvailableFairyBg = nullptr;
    Image* hireManagerButton = nullptr;
    std::string enableSprite;
    std::string disableSprite;
    // The hire button's child "Price".
    Text* managerPriceText = nullptr;
    Image* priceSymbol = nullptr;
    std::string fruitsSprite;
    std::string crystalSprite;
    Node* getFreeFairyButton = nullptr;
    // The special hire's section; shown once the guided hire step is done.
    Node* hireSpecialButton = nullptr;
    Node* tutorial_6 = nullptr;
    // One row, made under the list it is given; its top node carries a ManagerItem.
    Template managerItem;
    SellManagerPopup* sellManager = nullptr;

    // Every row ever made; a hidden one is reused before a new one is made.
    std::vector<ManagerItem*> profileItem;
    // Raised after the rows of either list changed, so that the view restacks them.
    Event<> onListChange;

    void Awake() override;
    void Start() override;

    void Show(KitchenController& kitchen);
    void Show(ElevatorController& elevator);
    void Show(RestaurantController& restaurant);
    void Close();
    // The hire button: a paid hire (noJunior false), then the guided hire step.
    void HireManager(bool noJunior);
    // The special hire: a free fairy that is never Junior.
    void GetItFreeFairy();
    // Hires a fairy for the open station: seated at once in an empty slot, else idle.
    void HireManagerApply(bool noJunior);
    // Seats the idle fairy in the open station's slot; a fairy working there goes idle first.
    void Assign(int profileId);
    // Takes the open station's working fairy out of its slot into the idle list.
    void Unassign(int profileId);
    // Opens the sale confirmation for the fairy of that row.
    void SellConfirm(int profileId, ManagerItem& row);
    // Reprices the hire button for the open station; nothing while closed.
    void OnCashChange(double cash);
    // Fairies are priced in fruit: the remote switch reads "Fruits".
    bool IsShowFruitPrice() const;

    bool isOpen() const { return open; }
    // The kind and floor of the station the list is open for (the floor counts for a branch only).
    Location stationKind() const { return kind; }
    int stationFloor() const { return floor; }
    // The open station's slot; nullptr while closed.
    ManagerController* OpenSlot() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void Open(Location station, int stationFloor, const std::string& title, const std::string& emptySlotText);
    // A row for the fairy at the top of parent: a hidden row reused, or a new one.
    ManagerItem* CreateProfileItem(Node& parent, int profileId);
    // The first row shown in parent, nullptr when none.
    ManagerItem* TopRow(const Node& parent) const;
    void PriceHireButton();
    void HandleFruitHireButton(int level, Location location);
    void HandleCrystalHireButton(int level);
    void ShowHirePrice(double price, bool affordable, const std::string& symbol, bool fruit);
    // The refund of a sale: the fairy leaves the world and its row goes.
    void SellFor(int profileId, ManagerItem* row, bool fullPrice);
    void ListChanged();
    bool StepSixDue() const;
    // The recruitment counter of the open kind in the world being played.
    int& Recruitment();

    bool open = false;
    Location kind = Location::Kitchen;
    int floor = 0;
};
