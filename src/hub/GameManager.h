#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"

class Backend;
class BarrierController;
class BoostManager;
class ElevatorController;
class Image;
class KitchenController;
class LockTreeTrunkController;
class Node;
class PreferenceStore;
class Rating;
class RestaurantController;
class Text;
class ToucanController;
struct Configuration;
struct Database;
struct Restaurant;

// The hub of the playing scene: it builds the tree from the saved world, is the only place where
// fruit and honey crystals change, keeps the header counters current and tells the listeners,
// computes the idle income and adds branches.
class GameManager : public Singleton<GameManager> {
public:
    // The rope grows by one branch's height for each branch.
    static constexpr float kRopePerBranch = 292.0f;

    // Wired by the scene builder.
    Text* mainScreenCash = nullptr;
    Text* mainScreenDiamond = nullptr;
    Text* idleCashText = nullptr;
    Text* treeCountText = nullptr;
    Text* realtreeCountText = nullptr;
    Image* treeProgress = nullptr;
    Text* infoScreenTreeCountText = nullptr;
    // One branch view: a KitchenController with a child "trunk" holding a TrunkController.
    Template kitchenTemplate;
    Node* kitchenContent = nullptr;
    Node* ropeTranform = nullptr;
    ElevatorController* elevator = nullptr;
    RestaurantController* restaurant = nullptr;
    const Configuration* configuration = nullptr;
    LockTreeTrunkController* lockTreeTrunkController = nullptr;
    // One flying crystal, made at scale 0 under "Popup Canvas".
    Template honeyCrystal;
    std::vector<Node*> crystalRewards;
    // Element 0 announces the next branch milestone; its child "BranchNo" holds the text.
    std::vector<Node*> branchMilestones;
    Node* flag = nullptr;
    Node* mileStonePopup = nullptr;
    Node* ShareButton = nullptr;
    Node* SpinButton = nullptr;
    Node* MapButton = nullptr;
    Node* OnBoardingScreen = nullptr;
    // Services that take part once the scene has them; null until then, and never called while null.
    BarrierController* barrier = nullptr;
    BoostManager* boostManager = nullptr;
    Rating* rating = nullptr;
    ToucanController* toucanController = nullptr;
    // Sprite names of the four trunk looks and the four branch looks.
    std::vector<std::string> trunks;
    std::vector<std::string> branches;
    PreferenceStore* store = nullptr;
    // The world tree total and the online gate ask it; null plays as a device without network.
    Backend* backend = nullptr;

    // DataManager's record, taken at start.
    Database* database = nullptr;
    // The branches in tree order, bottom up (index = floor).
    std::vector<KitchenController*> kitchenController;
    // Raised with the new fruit total.
    Event<double> onCashChange;
    // Raised with the new idle income per second.
    Event<double> onIdleCashChange;

    void Awake() override;
    // Builds the tree from the saved world once every object of the scene exists.
    void Start() override;

    // Adds a signed amount of fruit; callers check affordability first.
    void SetCash(double cash);
    // Adds a signed number of crystals; a gain flies to the counter.
    void SetDiamond(int diamond);
    int GetDiamond() const;
    void IdleCashCompute();
    // Adds one branch on top of the tree.
    void UnlockKitchen();
    void UpdateTreeText();
    // Asks the cloud for the world tree total and shows it on the information screen.
    void UpdateTotalTreeCount();
    // Guided steps; they read the save record directly, so they work before the hub has started.
    static bool IsDoneTutorial(int index);
    static void TutorialDone(int index);
    // Managers are priced in fruit (the remote switch says "Fruits").
    bool IsShowFruitPrice() const;
    // Runs a reward action only when the device is online; warns otherwise.
    void ShowSponserScreen(std::function<void()> cb);
    bool IsAllowToFlyToucan() const;
    // Seconds a toucan takes to cross; shorter with every branch beyond the third.
    float toucanTime() const;
    int TotalReferal() const;
    void SetTotalReferal(int value);
    void ActivateMap();
    void ClickOnMap();
    void SendTreeCountEvent();
    void SendIdleCashEvent();
    void SendCrystalEvent();
    void SendFruitsEvent();
    void CheckForCrystalReward();
    void HandleBranchMilestone();

private:
    Restaurant& World();
    int BranchCount() const { return static_cast<int>(kitchenController.size()); }
    void InitKitchen();
    void InitElevator();
    void InitRestaurant();
    void InitManager();
    // A new branch view at sibling position 1 of kitchenContent, or nullptr when it cannot be made.
    KitchenController* AddKitchenView();
    // Records of the world are values in a list that may move as it grows: the branches follow it.
    void BindKitchenData();
    void GrowRope();
    void ShowStepFiveHint(bool fruitAllows);
    void WriteDiamond(int shown);
    void FlyCrystal(Node& crystal, const Node* target, int shown, bool last);
    void ReportCounter(const char* counterName, const Text* counter);
    void ShowTotalTreeCount();
    Task SetDiamondAnimation(int diamond, int old);
    Task FetchTotalTreeCount();
};
