#pragma once

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"

class Text;

// The amount a sale earned, floating up from the silo's counter and fading; it destroys itself
// once shown instead of going back to the pool.
class JumpCash : public Controller {
public:
    // Play time of the rise and fade.
    static constexpr double kAnimationLength = 1.0;
    // Canvas units it rises over the animation.
    static constexpr float kRise = 100.0f;
    // The object outlives its animation by this much before it goes.
    static constexpr double kLinger = 0.2;

    Text* cashText = nullptr;   // wired by the template

    void Awake() override;
    // Shows the amount and starts the rise; the object is destroyed after the animation.
    void Init(double cash);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task DestroyAfterAnimation();

    // The template's outline strength, which fades in step with the letters.
    float outlineAlpha = 0.0f;
};
