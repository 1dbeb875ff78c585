/*
 * Lets a click through only when its checks pass.
 */
#include "platform/engine/Button.h"

#include "platform/engine/Node.h"

bool Button::Click() {
    if (!interactable || node() == nullptr || !node()->activeInHierarchy()) {
        return false;
    }
    onClick.Invoke();
    return true;
}
