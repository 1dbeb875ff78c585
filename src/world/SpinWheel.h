#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Controller.h"
#include "platform/engine/Ease.h"
#include "platform/engine/Random.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Node;

// What a slot of the wheel pays; the numbers are those the designers' slot lists use.
enum class PrizeType : int {
    BOOST = 0,
    FRUIT = 1,
    TREECOIN = 2,
    HONEYCRYSTAL = 3,
    WAKESLOTH = 4,
};

// One slot of the wheel.
struct Prize {
    PrizeType prizeType = PrizeType::WAKESLOTH;
    // Fruit late in the game is far beyond a 32-bit integer, so every slot's value has a double's range.
    double prizeValue = 0.0;
};

// The turning wheel: it draws a slot uniformly and turns to stand with that slot under the pointer.
class SpinWheel : public Controller {
public:
    // Seconds the sparkle shows after the wheel has stopped, before the result is handed on.
    static constexpr double kSparkleSeconds = 1.5;

    // The slots in the order they are painted, clockwise from the top.
    std::vector<Prize> prize;
    // One is drawn for each spin; each maps the share of the turning time to the share of the turn.
    std::vector<Ease> animationCurves;
    bool spinning = false;
    // 360 / the number of slots, in whole degrees; set when the wheel wakes.
    int anglePerItem = 0;
    // Full turns added to every spin.
    float multiplier = 0.0f;
    // Seconds of play a spin turns.
    float duration = 0.0f;
    int targetToStop = 0;

    // Wired by the scene builder.
    Node* wheel = nullptr;
    Node* Sparkle = nullptr;
    // The draws of the slot and the curve; null draws from a source of the wheel's own.
    Random* random = nullptr;

    void Awake() override;

    // Draws a slot and turns to it; OnSpinComplete gets the slot once the sparkle has shown.
    // Returns the slot drawn, or -1 when the wheel cannot turn.
    int StartSpin(std::function<void(int)> OnSpinComplete);
    bool AllowToSpin() const { return !spinning; }
    // A spin's turn or sparkle is under way; false once it has paid or was cut off.
    bool IsTurning() const { return turning.IsRunning(); }
    // Frees a wheel whose spin was cut off; a spin still turning keeps its guard.
    void Recover();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task SpinTheWheel(float start, float target, Ease curve, std::function<void(int)> OnSpinComplete);
    Random& Source();

    TaskHandle turning;
    std::unique_ptr<Random> ownRandom;
};
