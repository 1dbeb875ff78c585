#pragma once

#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/Vec2.h"
#include "platform/engine/Watched.h"

class Animator;
class ElevatorController;
class Node;
class RestaurantController;
class Text;

// One seller at the silo: walks from its resting place to the lift's pile, takes a load, carries
// it to the counter and sells it there.
class WaiterController : public Controller {
public:
    ElevatorController* elevatorController = nullptr;
    RestaurantController* restaurantController = nullptr;
    // Local to the seller's parent: where it rests (where it was made), the pile and the counter.
    Vec2 restingPosition;
    Vec2 exploitedPoint;
    Vec2 gatheringPoint;

    // The figure, turned to face the way it walks; wired by the template.
    Animator* animator = nullptr;
    Node* animatorTransform = nullptr;
    // The carried amount, shown above the seller while it carries.
    Text* cashText = nullptr;
    // Canvas units in one production unit; set by the template.
    float movement = 0.0f;

    // Canvas units per second of the walk that plays now.
    Watched<float> walkingSpeed{0.0f};
    float loadingTime = 0.0f;
    double cashBeforeTransfer = 0.0;
    double cashAfterTransfer = 0.0;
    double totalCashTransfer = 0.0;
    bool isIdle = true;

    // Remembers the lift and the silo and records the three points from the silo's markers.
    void Initialize(ElevatorController* elevator, RestaurantController* restaurant);
    // Starts one trip when the seller is at rest and idle.
    void StartTransport();
    // A tap on the seller.
    void ClickOnWeasel();
    // Plays `clip` looped at time scale `speed`; a walk also sets the walking speed from it.
    void ApplyAnimationSpeed(const std::string& clip, float speed);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task Trip();
    Task Load();
    Task Sell();
    void Turn();
    // Capacity and rate with the silo's multipliers, read where they are used so that an
    // upgrade or a skill reaches a running trip at its next step.
    double Capacity() const;
    double Rate() const;
    bool Managed() const;
    double Pile() const;
    void ShowCarried(double amount);
};
