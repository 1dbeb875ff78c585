#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "economy/ElevatorProperties.h"
#include "managers/BoostController.h"
#include "production/LevelUpArrows.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"

class Animator;
class Image;
class KitchenController;
class ManagerController;
class Node;
class Text;
struct ElevatorData;

// The monkey lift beside the trunk: it rides up, collects the branches' boxes from the lowest
// branch upward until the cabin is full, rides down and unloads onto the pile at the silo.
class ElevatorController : public Controller {
public:
    // Travel per branch for the production figures, in scene units.
    static constexpr float kSceneUnitsPerBranch = 2.0f;
    // Height of the fruit drawn in a full cabin, and the least height any load shows.
    static constexpr float kFullFillHeight = 116.0f;
    static constexpr float kLeastFillHeight = 30.0f;
    // The ride down ends once the cabin is less than this above its home, in scene units.
    static constexpr float kHomeTolerance = 0.1f;

    // The saved lift of the world being played, read through the hub each time.
    ElevatorData* elevatorData() const;
    ElevatorProperties elevatorProperties;
    // The station's skill multipliers, written by its fairy's slot.
    BoostController boostController;
    // The production chain's own branch list, so branches added later are seen.
    const std::vector<KitchenController*>* kitchenController = nullptr;
    ManagerController* managerController = nullptr;   // wired by the scene builder

    // The moving cabin and its home at the silo; both in the tree's scrolled content.
    Node* targetCabin = nullptr;
    Node* cabinPoint = nullptr;
    Animator* animator = nullptr;
    // The loading bar, shown while loading or unloading, and its fill.
    Node* progress = nullptr;
    Image* processFill = nullptr;
    // The fruit drawn in the cabin: its height grows with the load.
    Node* productFill = nullptr;
    Text* cabinText = nullptr;
    Text* cashText = nullptr;
    Node* fruitImage = nullptr;
    Text* levelText = nullptr;
    // Shown while 1, 10 and 50 levels are affordable.
    LevelUpArrows levelUp{};
    Node* tutorial_3 = nullptr;
    Node* tutorial_4 = nullptr;

    // A trip is running.
    bool transporting = false;
    // Cabin speed of the running trip, scene units per second.
    float movementSpeed = 0.0f;
    // Seconds of the loading or unloading under way.
    float transferDuration = 0.0f;
    // A branch's box when the cabin arrived, and the same box when loading ended.
    double cashBeforeTransfer = 0.0;
    double cashAfterTransfer = 0.0;
    // Fruit in the cabin on this trip.
    double totalCashTransport = 0.0;

    // Reads the figures of the saved level, shows the pile, the level and the guided hints, and
    // takes the fairy slot's start action and the fruit total from then on.
    void Initialize();
    // Re-reads the figures after the saved level was raised.
    void Upgrade();
    // The lift's figures at a level, over its own travel: what it has now, or what an upgrade
    // would give.
    ElevatorProperties PropertiesAt(int level) const;
    // Starts a trip unless one is running or there is no branch: the tap on the cabin, and the
    // fairy's work loop.
    void StartTransport();
    // Adds a signed amount to the pile at the silo: trips add, sellers take.
    void SetCash(double cash);
    // Empties the cabin for a new trip.
    void RefreshTransportData();
    // Draws the cabin's fruit for a load of 0 to 1 of the capacity.
    void FillProduct(float value);
    // Points at the lift once a branch has fruit for it.
    void Tutorial_3();
    // Shows the level-up arrows for what that fruit total affords.
    void OnCashChange(double cash);
    // Reports a tap on the monkey, busy or not.
    void ClickOnMonkey();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // Trips one after another for as long as a fairy runs the lift.
    Task Transport();
    Task Trip();
    // Rides the cabin straight up to a branch's stop, and down to its home.
    Task RideUpTo(std::size_t branch);
    Task RideHome();
    // Fills the loading bar over transferDuration.
    Task RunProgress();
    // Where the cabin stops beside a branch's box, in canvas units.
    float StopHeight(const KitchenController& branch) const;
    // Moves the cabin toward a canvas height by one frame of the running trip's speed.
    void StepCabinToward(float height);
    // The same by `step` canvas units.
    void StepCabin(float height, float step);
    // One leg of a ride: to a branch's stop, or home.
    struct Leg {
        bool home = false;
        std::size_t branch = 0;
    };
    // The canvas height the leg goes to, whether the cabin is there, whether the leg still has a
    // cabin and a branch to go to.
    float Goal(const Leg& leg) const;
    // The node whose canvas height the goal follows.
    const Node* GoalNode(const Leg& leg) const;
    // Where the branch's carriers drop the fruit: its gathering point, or the branch itself.
    static const Node* StopOf(const KitchenController& branch);
    bool Reached(const Leg& leg, float goal) const;
    bool Open(const Leg& leg) const;
    // The frames of a leg, planned: this frame's step at once, the later ones when the frames
    // that make them are over (or when the speed, the goal or the shaft moved meanwhile), so
    // that a headless run may pass over them. It ends on the frame the leg's loop looks again.
    Task PlannedSteps(Leg leg, float goal);
    // Where the cabin's parent puts three points: it places the cabin in the canvas.
    struct Shaft {
        Vec2 origin, right, up;
        bool operator==(const Shaft&) const = default;
    };
    Shaft ShaftNow() const;
    // Longer loads than this many frames are counted frame by frame.
    static constexpr std::uint64_t kMostProgressFrames = 200000;
    // Fruit the cabin holds when full, and fruit per second while loading or unloading.
    double Capacity() const;
    double TransferSpeed() const;
    float TripSpeed() const;
    void ComputeProperties(int level);
    void ShowLevel();
    void PlayMonkey(const char* animation);
    std::size_t branchCount() const;

    bool listening = false;
};
