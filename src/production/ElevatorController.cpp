/*
 * Carries fruit from the branches' boxes down to the lift's own saved record. StartTransport
 * starts Transport, which repeats Trip while there is a manager; a trip rides up branch by branch,
 * loads, rides home and unloads. Rides and loading bars count their frames ahead, pass them in one
 * wait while the scene shows the change, and plan again when something the plan rests on changes.
 * The load stays in totalCashTransport until SetCash puts it on the record. Trip sets
 * movementSpeed once for each direction, while the boosts to load and loading speed are read
 * whenever they are needed.
 */
#include "production/ElevatorController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "economy/Database.h"
#include "economy/Enums.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "production/KitchenController.h"
#include "production/LevelUpArrows.h"
#include "production/SceneScale.h"
#include "shell/Tracking.h"

namespace {

// Guided steps: tap a branch, tap the lift, tap the silo.
constexpr int kBranchStep = 2;
constexpr int kLiftStep = 3;
constexpr int kSiloStep = 4;

constexpr const char* kEmptyBasket = "idle_basket_empty";
constexpr const char* kFullBasket = "idle_basket_full";


}  // namespace

// Looked up on every call and nullptr while there is no hub or no world, so callers test the
// result each time.
ElevatorData* ElevatorController::elevatorData() const {
    GameManager* hub = GameManager::TryInstance();
    return hub && hub->HasWorld() ? &hub->World().elevator : nullptr;
}

void ElevatorController::Initialize() {
    const ElevatorData* record = elevatorData();
    if (record == nullptr) {
        Log::Get().error("The lift was initialised without its saved record");
        return;
    }
    if (managerController != nullptr) {
        // The callback holds a plain pointer to this lift, so it must not be called once the lift
        // is gone.
        managerController->managerAssign = [this] { StartTransport(); };
        managerController->boostController = &boostController;
    }
    // Initialize may run again; the flag keeps the lift from subscribing a second time.
    if (!listening) {
        GameManager::Instance().onCashChange.Subscribe(*this, [this](double cash) { OnCashChange(cash); });
        listening = true;
    }
    ComputeProperties(record->level);
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(record->cash));
    }
    SetShown(fruitImage, record->cash > 0.0);
    ShowLevel();
    boostController.Refresh();
    FillProduct(0.0f);
    // Each hint shows only between two steps: with step 2 done and step 3 open, tutorial_3 is
    // shown and tutorial_4 hidden.
    SetShown(tutorial_3, !GameManager::IsDoneTutorial(kLiftStep) && GameManager::IsDoneTutorial(kBranchStep));
    SetShown(tutorial_4, !GameManager::IsDoneTutorial(kSiloStep) && GameManager::IsDoneTutorial(kLiftStep));
}

// Reads the level already in the record and neither raises it nor takes payment, so the record
// must be changed before this call.
void ElevatorController::Upgrade() {
    const ElevatorData* record = elevatorData();
    if (record == nullptr) {
        Log::Get().error("The lift was upgraded without its saved record");
        return;
    }
    ComputeProperties(record->level);
    ShowLevel();
}

void ElevatorController::StartTransport() {
    // Calls made while the lift is under way are dropped, not queued; Transport clears the flag
    // when its last trip ends.
    if (branchCount() == 0 || transporting) {
        return;
    }
    transporting = true;
    StartTask(Transport());
    // A start before step 2 is done leaves step 3 open, so a later start can still complete it.
    if (!GameManager::IsDoneTutorial(kLiftStep) && GameManager::IsDoneTutorial(kBranchStep)) {
        GameManager::TutorialDone(kLiftStep);
        SetShown(tutorial_3, false);
        Tracking::Instance().Tutorial_Done("Step3");
    }
}

Task ElevatorController::Transport() {
    // The manager is looked at after each trip: one who arrives midway keeps the lift going, and
    // without one the trip under way is still finished.
    do {
        std::uint64_t began = scene() != nullptr ? scene()->frameCount() : 0;
        co_await Trip();
        // A trip that took no frame (a branch just added, not yet stacked into the tree, seems to
        // be level with the cabin) must not make a fairy's trips spin within one frame.
        if (scene() == nullptr || scene()->frameCount() == began) {
            co_await NextFrame();
        }
    } while (managerController != nullptr && managerController->hasManager);
    transporting = false;
}

// Loading time comes from the box at arrival; the amount taken from the box at the end.
Task ElevatorController::Trip() {
    RefreshTransportData();
    movementSpeed = TripSpeed();
    for (std::size_t i = 0; i < branchCount(); ++i) {
        co_await RideUpTo(i);
        KitchenController* branch = (*kitchenController)[i];
        const KitchenData* box = branch->kitchenData();
        cashBeforeTransfer = box != nullptr ? box->cash : 0.0;
        // An empty box costs no loading time; the cabin rides straight on.
        if (cashBeforeTransfer <= 0.0) {
            continue;
        }
        // Only what still fits counts towards the time: with capacity 100, 70 aboard, 50 in the
        // box and speed 10, it is min(50, 30) / 10 = 3 seconds.
        transferDuration =
            static_cast<float>(std::min(cashBeforeTransfer, Capacity() - totalCashTransport) / TransferSpeed());
        co_await RunProgress();

        // Other code ran during the wait, so the record is looked up and its amount read again.
        box = branch->kitchenData();
        cashAfterTransfer = box != nullptr ? box->cash : 0.0;
        double capacity = Capacity();
        // With capacity 100, 70 aboard and 50 now in the box, take is 30 and the cabin holds 100;
        // the other 20 are not taken.
        double take = cashAfterTransfer + totalCashTransport > capacity ? capacity - totalCashTransport
                                                                        : cashAfterTransfer;
        branch->SetCash(-take);
        totalCashTransport = std::min(cashAfterTransfer + totalCashTransport, capacity);
        FillProduct(static_cast<float>(totalCashTransport / capacity));
        if (cabinText != nullptr) {
            GameUtilities::String::ToText(*cabinText, GameUtilities::Currencies::Convert(totalCashTransport));
        }
        PlayMonkey(kFullBasket);
        // The exact comparison works because std::min returns the capacity itself once the load
        // reaches it. A full cabin skips the branches above.
        if (totalCashTransport == Capacity()) {
            break;
        }
    }

    // A skill that started on the way up applies to the way down.
    movementSpeed = TripSpeed();
    co_await RideHome();
    if (totalCashTransport > 0.0) {
        transferDuration = static_cast<float>(totalCashTransport / TransferSpeed());
        co_await RunProgress();
        // Must come before RefreshTransportData, which sets totalCashTransport back to zero.
        SetCash(totalCashTransport);
        RefreshTransportData();
    }
}

Task ElevatorController::RideUpTo(std::size_t branch) {
    const Leg leg{false, branch};
    // The leg is tested and its height worked out again after each wait, since branches may be
    // added, removed or moved meanwhile.
    while (Open(leg)) {
        float stop = Goal(leg);
        if (Reached(leg, stop)) {
            break;
        }
        co_await PlannedSteps(leg, stop);
    }
}

Task ElevatorController::RideHome() {
    // A cabin exactly level with its home needs no frame at all.
    if (targetCabin == nullptr || cabinPoint == nullptr || targetCabin->position().y == cabinPoint->position().y) {
        co_return;
    }
    const Leg leg{true, 0};
    while (!Reached(leg, Goal(leg))) {
        co_await PlannedSteps(leg, Goal(leg));
    }
}

// Needs a leg for which Open holds: it reads cabinPoint or indexes the branch without a check.
float ElevatorController::Goal(const Leg& leg) const {
    return leg.home ? cabinPoint->position().y : StopHeight(*(*kitchenController)[leg.branch]);
}

const Node* ElevatorController::GoalNode(const Leg& leg) const {
    if (leg.home) {
        return cabinPoint;
    }
    return StopOf(*(*kitchenController)[leg.branch]);
}

// Goal takes its height and GoalNode its node from here, so the placement watched during a ride is
// that of the node the height came from.
const Node* ElevatorController::StopOf(const KitchenController& branch) {
    return branch.gatheringPoint != nullptr ? branch.gatheringPoint : branch.node();
}

bool ElevatorController::Reached(const Leg& leg, float goal) const {
    constexpr float kTolerance = kHomeTolerance * kCanvasUnitsPerSceneUnit;
    float at = targetCabin->position().y;
    // Upwards, a cabin at or above the stop has arrived, so it never sinks to a lower one.
    // Homewards, it has arrived when less than the tolerance above the goal, or below it.
    return leg.home ? !(at - goal >= kTolerance) : at >= goal;
}

bool ElevatorController::Open(const Leg& leg) const {
    return targetCabin != nullptr && (leg.home ? cabinPoint != nullptr : leg.branch < branchCount());
}

ElevatorController::Shaft ElevatorController::ShaftNow() const {
    const Node* shaft = targetCabin->parent();
    if (shaft == nullptr) {
        return {};
    }
    // The images of the origin and of both unit vectors fix the whole transform, so comparing them
    // reveals a shift, turn or scaling of the shaft.
    return {shaft->TransformPoint({0.0f, 0.0f}), shaft->TransformPoint({1.0f, 0.0f}), shaft->TransformPoint({0.0f, 1.0f})};
}

// Moves the cabin towards goal for one or more frames and may return short of it; the calling loop
// then tests Reached and calls again. The leg is taken by value so that it outlives the waits.
Task ElevatorController::PlannedSteps(Leg leg, float goal) {
    // Longer legs than this many frames are stepped frame by frame.
    constexpr std::uint64_t kMostPlannedFrames = 20000;
    const double delta = scene() != nullptr ? scene()->deltaTime() : 0.0;
    const float speed = movementSpeed;
    // Zero without a scene or while no time passes; no places are then planned, and the method
    // just waits one frame.
    const float step = static_cast<float>(delta) * speed * kCanvasUnitsPerSceneUnit;
    // The frames until the leg's loop finds the cabin there, counted with the cabin's own steps in
    // the shaft as it stands: where each of them leaves the cabin.
    const Vec2 start = targetCabin->localPosition();
    std::vector<Vec2> places;
    if (step > 0.0f) {
        do {
            // Planning moves the real cabin. Nothing is awaited before it is put back, so these
            // positions last for no frame.
            StepCabin(goal, step);
            places.push_back(targetCabin->localPosition());
        } while (!Reached(leg, goal) && places.size() < kMostPlannedFrames);
        // A leg too long to plan is emptied here, which leads to the single step and single frame
        // below.
        if (!Reached(leg, goal)) {
            places.clear();
        }
    }
    // Back to the start, then the first step for real: this frame's movement is made at once, the
    // rest is left to the wait.
    targetCabin->SetLocalPosition(start);
    StepCabin(goal, step);
    if (places.size() <= 1) {
        co_await NextFrame();
        co_return;
    }
    const auto frames = static_cast<std::uint64_t>(places.size());
    const Vec2 first = places.front();
    const Vec2 end = places.back();
    Vec2 way = end - first;
    MotionShown shown;
    if (Scene* owner = scene()) {
        // The first place is already taken, so one step fewer remains: places at 3, 6, 9 and 10
        // give 7 / 3 a frame over 3 frames.
        owner->ShowMotion(*targetCabin, first, end, std::hypot(way.x, way.y) / static_cast<float>(frames - 1));
        shown = {owner, targetCabin};
    }
    const std::size_t branches = branchCount();
    const Shaft shaft = ShaftNow();
    const Node* goalNode = GoalNode(leg);
    const std::uint64_t goalPlaced = goalNode->placementRevision();
    const Node* shaftNode = targetCabin->parent();
    const std::uint64_t shaftPlaced = shaftNode != nullptr ? shaftNode->placementRevision() : 0;
    const Vec2 cabinSize = targetCabin->size();
    const Vec2 cabinPivot = targetCabin->pivot();
    auto changed = [this, leg, goal, speed, branches, shaft, goalNode, goalPlaced, shaftNode, shaftPlaced, cabinSize,
                    cabinPivot] {
        // Open comes before the goal is looked up again, because the branch's index may no longer
        // exist.
        if (movementSpeed != speed || branchCount() != branches || !Open(leg)) {
            return true;
        }
        // Nothing that places the stop or the shaft has moved: their heights are as planned.
        if (GoalNode(leg) == goalNode && goalNode->placementRevision() == goalPlaced &&
            targetCabin->parent() == shaftNode && shaftNode != nullptr && shaftNode->placementRevision() == shaftPlaced &&
            targetCabin->size() == cabinSize &&
            targetCabin->pivot() == cabinPivot) {
            return false;
        }
        // Something was placed anew, but the plan still holds if the goal's height and the shaft's
        // transform come out exactly the same.
        return Goal(leg) != goal || !(ShaftNow() == shaft);
    };
    // When the plan is cut short after 2 of 4 frames, the cabin is put at places[1], and the
    // calling loop plans the rest from there.
    std::uint64_t passed = co_await WaitFrames(frames, delta, changed);
    shown.End();
    // Where the frames that went as planned left it, in the shaft as it stood then.
    targetCabin->SetLocalPosition(places[static_cast<std::size_t>(std::min(passed, frames)) - 1]);
}

Task ElevatorController::RunProgress() {
    SetShown(progress, true);
    double elapsed = 0.0;
    // A duration within the tolerance, such as the 0 that an infinite transfer speed gives, skips
    // the loop and takes no frame. Inside it the duration is above zero, so dividing by it is
    // sound.
    while (elapsed + kPlayTimeTolerance < transferDuration) {
        if (processFill != nullptr) {
            processFill->fillAmount = static_cast<float>(elapsed / transferDuration);
        }
        // The frames until the bar is full, each adding the time of this one; their fill is
        // shown as they pass, and the time they add is counted when they are over.
        const double delta = scene() != nullptr ? scene()->deltaTime() : 0.0;
        const float duration = transferDuration;
        double full = elapsed + delta;
        std::uint64_t frames = 1;
        // With a duration of 1 and 0.25 a frame, full goes 0.25, 0.5, 0.75, 1 and frames ends at
        // 4.
        while (delta > 0.0 && full + kPlayTimeTolerance < duration && frames < kMostProgressFrames) {
            full += delta;
            ++frames;
        }
        elapsed += delta;
        std::uint64_t passed = 1;
        // When the frame limit stops the count before the bar is full, a single frame is awaited
        // and the count made again.
        if (frames > 1 && full + kPlayTimeTolerance >= duration) {
            PictureShown shown;
            if (Scene* owner = scene(); owner != nullptr && processFill != nullptr) {
                // Held weakly, since the image may go away while the picture is still being shown.
                WeakRef<Image> fill = processFill;
                const double from = elapsed;
                shown = {owner, owner->ShowPicture([fill, from, delta, duration](std::uint64_t frames) {
                             if (Image* bar = fill.Get()) {
                                 bar->fillAmount =
                                     static_cast<float>((from + delta * static_cast<double>(frames)) / duration);
                             }
                         })};
            }
            auto changed = [this, duration] { return transferDuration != duration; };
            passed = co_await WaitFrames(frames, delta, changed);
        } else {
            co_await NextFrame();
        }
        // The first frame was added before the wait. The others are added one by one, as full was,
        // so that rounding gives the same sum and the loop ends where planned.
        for (std::uint64_t i = 1; i < passed; ++i) {
            elapsed += delta;
        }
    }
    SetShown(progress, false);
}

float ElevatorController::StopHeight(const KitchenController& branch) const {
    // The cabin's floor level with the branch where its carriers drop the fruit.
    float floorBelowPivot = targetCabin->size().y * targetCabin->pivot().y;
    // A cabin 200 high with its pivot at 0.5 has its floor 100 below the pivot, so the pivot must
    // stop 100 above the branch's point.
    return StopOf(branch)->position().y + floorBelowPivot;
}

void ElevatorController::StepCabinToward(float height) {
    double frame = scene() != nullptr ? scene()->deltaTime() : 0.0;
    StepCabin(height, static_cast<float>(frame) * movementSpeed * kCanvasUnitsPerSceneUnit);
}

void ElevatorController::StepCabin(float height, float step) {
    Vec2 at = targetCabin->position();
    float gap = height - at.y;
    // Works both ways and lands exactly on height instead of passing it: with step 3, a gap of 7
    // moves the cabin by 3, a gap of 2 by 2.
    at.y = std::fabs(gap) <= step ? height : at.y + std::copysign(step, gap);
    targetCabin->SetPosition(at);
}

// The amount is added to the record, not put in its place.
void ElevatorController::SetCash(double cash) {
    ElevatorData* record = elevatorData();
    if (record == nullptr) {
        Log::Get().error("The lift has no saved record to put fruit on");
        return;
    }
    record->cash += cash;
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(record->cash));
    }
    if (cash > 0.0 && !GameManager::IsDoneTutorial(kSiloStep)) {
        SetShown(tutorial_4, true);
    }
    SetShown(fruitImage, record->cash > 0.0);
}

// Empties the cabin in numbers and in picture; Trip calls it before the first branch and again
// after unloading.
void ElevatorController::RefreshTransportData() {
    cashBeforeTransfer = 0.0;
    cashAfterTransfer = 0.0;
    totalCashTransport = 0.0;
    FillProduct(0.0f);
    if (cabinText != nullptr) {
        GameUtilities::String::ToText(*cabinText, "0");
    }
    PlayMonkey(kEmptyBasket);
}

void ElevatorController::FillProduct(float value) {
    float height = value * kFullFillHeight;
    if (height > 0.0f) {
        // Even a tiny load is drawn at kLeastFillHeight so that it can be seen, while an empty
        // cabin keeps height 0.
        height = std::clamp(height, kLeastFillHeight, kFullFillHeight);
    }
    if (productFill != nullptr) {
        productFill->SetSize({productFill->size().x, height});
    }
}

void ElevatorController::Tutorial_3() { SetShown(tutorial_3, true); }

// Shows how many levels this cash can buy, counted from the level now in the record and with the
// boost's cost reduction.
void ElevatorController::OnCashChange(double cash) {
    const ElevatorData* record = elevatorData();
    if (record == nullptr) {
        return;
    }
    int affordable = GameProcess::Instance().GetMaxUpgradeLevel(cash, boostController.upgradeCostReduced,
                                                                record->level, Location::Elevator, 0);
    ShowLevelUpArrows(levelUp, affordable);
}

void ElevatorController::ClickOnMonkey() {
    bool busy = progress != nullptr && progress->activeSelf();
    Tracking::Instance().AnimalInteraction("ClickMonkey", busy ? "notActive" : "active");
}

// Worked out on each call, so a boost that starts during a trip already counts at the next
// loading.
double ElevatorController::Capacity() const {
    return elevatorProperties.load * static_cast<double>(boostController.loadExpansionBoost);
}

double ElevatorController::TransferSpeed() const {
    double speed = elevatorProperties.loadingSpeed * static_cast<double>(boostController.loadingSpeedBoost);
    if (speed <= 0.0) {
        Log::Get().error("The lift's loading speed is {0}; it loads and unloads at once", speed);
        // Dividing by infinity gives a duration of 0, so the lift keeps working without a wait
        // instead of dividing by zero.
        return INFINITY;
    }
    return speed;
}

float ElevatorController::TripSpeed() const {
    return elevatorProperties.movementSpeed * boostController.movementSpeedBoost;
}

ElevatorProperties ElevatorController::PropertiesAt(int level) const {
    int branches = static_cast<int>(branchCount());
    // The height grows with the number of branches but counts at least one, so a lift without
    // branches still gets a height above zero branches.
    return GameProcess::Instance().GetElevatorProperties(kSceneUnitsPerBranch * static_cast<float>(std::max(branches, 1)),
                                                         level);
}

// The result stands until the next call, which Initialize and Upgrade make; a branch added in
// between does not change it by itself.
void ElevatorController::ComputeProperties(int level) { elevatorProperties = PropertiesAt(level); }

void ElevatorController::ShowLevel() {
    const ElevatorData* record = elevatorData();
    if (levelText != nullptr && record != nullptr) {
        GameUtilities::String::ToText(*levelText, std::to_string(record->level));
    }
}

void ElevatorController::PlayMonkey(const char* animation) {
    // Asking for the animation that is already playing leaves it running instead of starting it
    // over at each branch.
    if (animator != nullptr && animator->animationName() != animation) {
        animator->Play(animation, true);
    }
}

std::size_t ElevatorController::branchCount() const { return kitchenController ? kitchenController->size() : 0; }

void ElevatorController::RequiredFields(Wiring& wiring) const {
    wiring.Need("kitchenController", kitchenController)
        .Need("managerController", managerController)
        .Need("targetCabin", targetCabin)
        .Need("cabinPoint", cabinPoint)
        .Need("animator", animator)
        .Need("progress", progress)
        .Need("processFill", processFill)
        .Need("productFill", productFill)
        .Need("cabinText", cabinText)
        .Need("cashText", cashText)
        .Need("fruitImage", fruitImage)
        .Need("levelText", levelText)

        .Need("tutorial_3", tutorial_3)
        .Need("tutorial_4", tutorial_4);
    NeedLevelUpArrows(wiring, levelUp);
}
