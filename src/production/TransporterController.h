#pragma once

#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"
#include "platform/engine/Watched.h"

class Animator;
class BasketController;
class BirdController;
class KitchenController;
class Node;
struct BoostController;

// One carrier of a branch: walks from its resting place to the fruit, waits while the bird fills
// its basket, carries the load to the stop by the lift, drops it into the box and walks back.
class TransporterController : public Controller {
public:
    // Seconds the drop takes at walking boost 1.
    static constexpr float kDropSeconds = 0.8f;
    // Seconds the take step takes at harvest boost 1; the harvest wait before it is shortened by as much.
    static constexpr float kTakeSeconds = 1.0f;

    KitchenController* kitchenController = nullptr;
    // Where it rests, picks and drops, in the local space of its parent.
    Vec2 restingPosition;
    Vec2 exploitedPoint;
    Vec2 gatheringPoint;
    // The figure; its node is turned to face the way it walks. Wired in the carrier template.
    Animator* animator = nullptr;
    // Local units of the carrier's parent in one scene unit of the production figures; set in
    // the carrier template.
    float movement = 0.0f;
    Watched<float> walkingSpeed{0.0f};
    // Harvest seconds worked out at the last take step; 0 before the first.
    float cookingTime = 0.0f;
    bool isIdle = true;
    BirdController* birdController = nullptr;   // wired in the carrier template
    BasketController* basketController = nullptr;

    // Remembers its branch and the three points; where it stands now becomes its resting place.
    void Initialize(KitchenController& kitchen);
    // Starts a trip when it is at rest; does nothing on the way.
    void StartWorking();
    // A tap on the carrier: reported, never a dispatch.
    void ClickOnWeasel();
    // Plays the clip looped at that speed and derives the walking speed or harvest time from it.
    void ApplyAnimationSpeed(const std::string& clip, float speed);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task Trip();
    // The 180-degree turn of the figure.
    void TurnAround();
    const BoostController& boost() const;
};
