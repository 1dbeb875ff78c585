#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/Controller.h"
#include "platform/engine/Vec2.h"

class Node;
class ScrollArea;

// Stacks the tree from the bottom up (the last child of the branch container is the base, the
// first the locked top) and places the scrolled content from the scroll position: 0 shows the
// bottom of the tree, 1 its top. A tree shorter than the view rests on the view's bottom.
// The input layer changes only verticalNormalizedPosition; the renderer clips to the view.
// The pieces are restacked only when the container's children change (one added, removed, moved
// or resized), and the content placed again only when what it depends on changed.
class TreeLayout : public Controller {
public:
    ScrollArea* scrollArea = nullptr;   // wired by the scene builder
    Node* kitchenContent = nullptr;

    void Update(double deltaTime) override;
    // Due only when the pieces or what the placement depends on changed.
    bool UpdateIsDue() const override;
    // Lays the whole tree out now, whatever changed.
    void Arrange();

private:
    // What a placement of the content was made from, and what it wrote.
    struct Placement {
        float position = 0.0f;
        Vec2 viewSize;
        float height = 0.0f;
        Vec2 contentPlace;
        Vec2 contentSize;

        bool operator==(const Placement&) const = default;
    };

    bool Wired() const;
    void Stack();
    void Place();
    // The placement as things stand now, to compare with the last one made.
    Placement Current() const;

    const Node* stackedContainer = nullptr;
    std::uint64_t stackedRevision = 0;
    float height = 0.0f;
    std::optional<Placement> placed;
};
