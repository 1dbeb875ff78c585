#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"

class Animator;
class Random;

// An animated figure that changes its working animation every changeTime seconds of play, never
// to the one it plays already.
class RandomChef : public Controller {
public:
    // The figure's working animations, in the rig's order.
    std::vector<std::string> animations{"Making_01", "Making_02", "Making_03", "Making_04"};
    // Whole seconds between changes; set by the scene builder.
    int changeTime = 0;
    // Where the draws come from; null draws from a source of its own.
    Random* random = nullptr;
    // The animation drawn last; the first is never the first name.
    int lastIndex = 0;

    ~RandomChef() override;
    // Takes the figure's Animator and starts changing.
    void Awake() override;
    // The animations' time scale.
    void SetSpeed(int value);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task ChangeAnimation();
    Random& Source();

    Animator* animator = nullptr;
    std::unique_ptr<Random> ownRandom;
};
