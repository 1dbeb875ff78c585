#pragma once

#include "platform/engine/Controller.h"

class Node;
class ScrollArea;

// Stacks the tree from the bottom up (the last child of the branch container is the base, the
// first the locked top) and places the scrolled content from the scroll position: 0 shows the
// bottom of the tree, 1 its top. A tree shorter than the view rests on the view's bottom.
// The input layer changes only verticalNormalizedPosition; the renderer clips to the view.
class TreeLayout : public Controller {
public:
    ScrollArea* scrollArea = nullptr;   // wired by the scene builder
    Node* kitchenContent = nullptr;

    void Update(double deltaTime) override;
    // Lays the tree out now, as every frame does.
    void Arrange();
};
