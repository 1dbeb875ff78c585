/*
 * Keeps a figure varied by drawing another animation after each interval, in one endless task that
 * Awake starts. Without an Animator, animations or an interval of at least one second, that task
 * is not started.
 */
#include "world/RandomChef.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"
#include "platform/engine/TaskWaits.h"

// Defined here, where Random is a complete type, as the unique_ptr needs to destroy it.
RandomChef::~RandomChef() = default;

void RandomChef::Awake() {
    animator = node()->GetComponent<Animator>();
    if (animator == nullptr || animations.empty()) {
        return;
    }
    if (changeTime < 1) {
        Log::Get().error("The figure \"{0}\" changes its animation every {1} s; it keeps the one it plays",
                         node()->name(), changeTime);
        return;
    }
    StartTask(ChangeAnimation());
}

void RandomChef::SetSpeed(int value) {
    if (animator != nullptr) {
        animator->timeScale = static_cast<float>(value);
    }
}

Task RandomChef::ChangeAnimation() {
    const int count = static_cast<int>(animations.size());
    while (true) {
        co_await Wait(static_cast<double>(changeTime));
        int index = lastIndex;
        // With one animation there is nothing else to draw.
        while (count > 1 && index == lastIndex) {
            index = Source().Range(0, count);
        }
        lastIndex = index;
        animator->Play(animations[static_cast<std::size_t>(index)], true);
    }
}

Random& RandomChef::Source() {
    if (random != nullptr) {
        return *random;
    }
    if (!ownRandom) {
        ownRandom = std::make_unique<Random>();
    }
    return *ownRandom;
}

void RandomChef::RequiredFields(Wiring& wiring) const {
    wiring.Need("animator", node()->GetComponent<Animator>() != nullptr);
}
