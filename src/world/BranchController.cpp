/*
 * Gives the Image on its own node a random sprite from the hub's branches list, once, in Awake.
 * Without an Image or any looks, the node keeps the picture it has.
 */
#include "world/BranchController.h"

#include <cstddef>

#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"

void BranchController::Awake() {
    Image* image = node()->GetComponent<Image>();
    const std::vector<std::string>& looks = GameManager::Instance().branches;
    if (image == nullptr || looks.empty()) {
        return;
    }
    Random own;
    Random& source = random != nullptr ? *random : own;
    // The index is not checked again, so the draw must stay below looks.size(): 0, 1 or 2 for
    // three looks.
    image->sprite = looks[static_cast<std::size_t>(source.Range(0, static_cast<int>(looks.size())))];
}

void BranchController::RequiredFields(Wiring& wiring) const {
    wiring.Need("image", node()->GetComponent<Image>() != nullptr);
}
