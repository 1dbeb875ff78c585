/*
 * Puts the sprite at one index of two lists on a trunk's image and on its first child's, and
 * counts branches as a container's children less the fixed ones.
 */
#include "world/TreeLooks.h"

#include <cstddef>

#include "platform/engine/Image.h"
#include "platform/engine/Node.h"

namespace {

void SetSprite(Node* node, const std::vector<std::string>& looks, int index) {
    // An index past the list, such as 4 with four looks, keeps the current sprite.
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= looks.size()) {
        return;
    }
    if (Image* image = node->GetComponent<Image>()) {
        image->sprite = looks[static_cast<std::size_t>(index)];
    }
}

}  // namespace

void TreeLooks::Apply(Node& trunkImage, const std::vector<std::string>& trunks,
                      const std::vector<std::string>& branches, int index) {
    SetSprite(&trunkImage, trunks, index);
    SetSprite(trunkImage.GetChild(0), branches, index);
}

int TreeLooks::BranchCount(const Node& container) {
    return static_cast<int>(container.childCount()) - kFixedChildren;
}
