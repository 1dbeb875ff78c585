/*
 * Turns a wheel to a slot that is drawn before it starts to move. StartSpin picks the slot and the
 * target angle, and SpinTheWheel animates towards it, shows the sparkle and calls back. The
 * spinning flag covers the whole of that, and Recover clears it when the task was cut off before
 * its end.
 */
#include "world/SpinWheel.h"

#include <cmath>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "shell/SoundManager.h"

namespace {

constexpr float kFullTurn = 360.0f;
constexpr Ease kPlainCurve = Ease::OutCubic;

}  // namespace

void SpinWheel::Awake() {
    if (prize.empty()) {
        Log::Get().error("The spin wheel has no slots; it cannot turn");
        return;
    }
    anglePerItem = static_cast<int>(kFullTurn) / static_cast<int>(prize.size());
}

int SpinWheel::StartSpin(std::function<void(int)> OnSpinComplete) {
    if (prize.empty() || wheel == nullptr) {
        Log::Get().error("The spin wheel was asked to turn without slots or a wheel");
        return -1;
    }
    targetToStop = Source().Range(0, static_cast<int>(prize.size()));
    // Slot 3 of 8 with a multiplier of 5 gives 5 * 360 + 45 * 3 = 1935 degrees.
    float target = multiplier * kFullTurn + static_cast<float>(anglePerItem * targetToStop);
    spinning = true;
    // The last spin left the wheel several turns on, so the start is brought into 0 to 360: 1935
    // becomes 135. fmod keeps the sign, hence the added turn for -90, which becomes 270.
    float start = std::fmod(wheel->rotation(), kFullTurn);
    if (start < 0.0f) {
        start += kFullTurn;
    }
    wheel->SetRotation(start);
    Ease curve = kPlainCurve;
    if (!animationCurves.empty()) {
        curve = animationCurves[static_cast<std::size_t>(Source().Range(0, static_cast<int>(animationCurves.size())))];
    }
    turning = StartTask(SpinTheWheel(start, target, curve, std::move(OnSpinComplete)));
    return targetToStop;
}

void SpinWheel::Recover() {
    if (turning.IsRunning()) {
        return;
    }
    spinning = false;
    SetShown(Sparkle, false);
}

Task SpinWheel::SpinTheWheel(float start, float target, Ease curve, std::function<void(int)> OnSpinComplete) {
    float turn = target - start;
    double elapsed = 0.0;
    while (elapsed < duration) {
        wheel->SetRotation(start + turn * static_cast<float>(Evaluate(curve, elapsed / duration)));
        co_await NextFrame();
        elapsed += scene() != nullptr ? scene()->deltaTime() : 0.0;
    }
    // The last frame rarely falls exactly on the duration, so the wheel is set on the target
    // itself.
    wheel->SetRotation(target);
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("SpinWin");
    }
    SetShown(Sparkle, true);
    co_await Wait(kSparkleSeconds);
    SetShown(Sparkle, false);
    if (OnSpinComplete) {
        OnSpinComplete(targetToStop);
    }
    // Cleared after the callback, so no new spin is allowed while the result is being handled.
    spinning = false;
}

Random& SpinWheel::Source() {
    if (random != nullptr) {
        return *random;
    }
    if (!ownRandom) {
        ownRandom = std::make_unique<Random>();
    }
    return *ownRandom;
}

void SpinWheel::RequiredFields(Wiring& wiring) const {
    wiring.Need("wheel", wheel).Need("Sparkle", Sparkle);
}
