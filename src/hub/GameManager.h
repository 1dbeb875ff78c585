#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"

class Backend;
class Image;
class Node;
class PreferenceStore;
class Text;
struct Configuration;
struct Database;
struct KitchenData;
struct ManagerProfile;
struct Restaurant;

// The hub of the playing scene: the only place where fruit and honey crystals change, the owner
// of the current world's records while the game plays, and the announcer of what happens to the
// world. It keeps the header counters current and computes the idle income. It calls no station,
// fairy or tree service: those listen to its events and are wired to them by the scene builder.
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
    const Configuration* configuration = nullptr;
    // One flying crystal, made at scale 0 under crystalLayer.
    Template honeyCrystal;
    // Where the flying crystals are made: the layer over every view.
    Node* crystalLayer = nullptr;
    // Where they land: the icon of the header's crystal counter.
    Node* crystalTarget = nullptr;
    std::vector<Node*> crystalRewards;
    Node* ShareButton = nullptr;
    Node* SpinButton = nullptr;
    Node* MapButton = nullptr;
    Node* OnBoardingScreen = nullptr;
    // Sprite names of the four trunk looks and the four branch looks, read by the tree's pieces.
    std::vector<std::string> trunks;
    std::vector<std::string> branches;
    PreferenceStore* store = nullptr;
    // The world tree total and the online gate ask it; null plays as a device without network.
    Backend* backend = nullptr;
    // The fruit per second the chain sustains by itself, before the idle rate: 0 unless it runs
    // end to end without taps. Wired by the scene builder to the production chain.
    std::function<double()> managedThroughput;
    // Reads the world total into the store and then runs its argument; wired by the scene builder
    // to the cloud. Unwired, the total last stored is shown.
    std::function<void(std::function<void()> shown)> fetchTotalTreeCount;

    // DataManager's record, taken at start.
    Database* database = nullptr;
    // Raised with the new fruit total.
    Event<double> onCashChange;
    // Raised with the new idle income per second.
    Event<double> onIdleCashChange;
    // Raised once at start, after the counters show the saved world and before the fruit total is
    // announced: the stations build their views first, the services that follow them after.
    Event<> onStart;
    // Raised with the floor of a branch whose record has just joined the world.
    Event<int> onKitchenUnlock;
    // Raised with the number of branches at start and whenever a branch was added.
    Event<int> onBranchCountChange;
    // Raised when the player can afford the first fairy and the guided step that hires it is due.
    Event<> onManagerStepDue;
    // Raised with the referral tally each time it is set.
    Event<int> onTotalReferalChange;

    void Awake() override;
    // Shows the saved world once every object of the scene exists.
    void Start() override;

    // A saved game is loaded and names one of its worlds: World() may be asked.
    bool HasWorld() const;
    // The world being played; valid once the hub has started.
    Restaurant& World();
    // The saved branch at that floor, or nullptr before start or past the top branch.
    KitchenData* Kitchen(int floor);
    // The number of branches of the world being played.
    int BranchCount() const;

    // A fairy of the world by the id the hub gave it this session; nullptr once it is gone.
    ManagerProfile* Profile(int id);
    // The id of the fairy at that position of the world's list; 0 when there is none.
    int ProfileId(std::size_t index) const;
    // Adds a fairy to the world and returns its id.
    int AddProfile(const ManagerProfile& profile);
    // Takes a fairy out of the world; false when no fairy has that id.
    bool RemoveProfile(int id);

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

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // Shows what a number of branches reveals: the map, the spin and share buttons.
    void RevealFeatures(int count);
    void ShowStepFiveHint(bool fruitAllows);
    void WriteDiamond(int shown);
    void FlyCrystal(Node& crystal, const Node* target, int shown, bool last);
    void ReportCounter(const char* counterName, const Text* counter);
    void ShowTotalTreeCount();
    Task SetDiamondAnimation(int diamond, int old);

    // Session ids of the world's fairies, in the order of its list.
    std::vector<int> profileIds;
    int lastProfileId = 0;
};
