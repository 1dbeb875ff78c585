/*
 * Connects the swipes on this node to the OnboardingController beside it, adding a SwipeHandler
 * when the node has none.
 */
#include "world/PlayerInput.h"

#include "platform/engine/Node.h"
#include "platform/engine/SwipeHandler.h"
#include "world/OnboardingController.h"

void PlayerInput::Awake() {
    onboardingController = node()->GetComponent<OnboardingController>();
    SwipeHandler* handler = node()->GetComponent<SwipeHandler>();
    if (handler == nullptr) {
        handler = node()->AddComponent<SwipeHandler>();
    }
    handler->onSwipe.Subscribe(*this, [this](SwipeDirection direction) {
        if (onboardingController == nullptr) {
            return;
        }
        // Swiping left pulls the next page in; every other direction the handler reports goes back
        // one page.
        if (direction == SwipeDirection::Left) {
            onboardingController->MoveLeft();
        } else {
            onboardingController->MoveRight();
        }
    });
}
