#pragma once

#include "platform/engine/Component.h"

class Node;

// A clipped view over a taller content node that the player drags up and down.
class ScrollArea : public Component {
public:
    // The node that scrolls; its children are the list.
    Node* content = nullptr;
    // 1 shows the top of the content, 0 its bottom.
    float verticalNormalizedPosition = 1.0f;
    bool vertical = true;
    bool horizontal = false;
};
