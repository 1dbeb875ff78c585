#pragma once

#include <cmath>

#include "platform/engine/Component.h"

class Node;

// A clipped view over a taller content node that the player drags up and down. It is the one
// owner of where the content stands: the game asks for a place by writing
// verticalNormalizedPosition or by moving or growing the content, the input layer drags and flings
// through Drag and Fling, and every change is settled here, so neither side's change is lost.
class ScrollArea : public Component {
public:
    ScrollArea() : Component(true, true) {}
    // The node that scrolls; its children are the list.
    Node* content = nullptr;
    // 1 shows the top of the content, 0 its bottom. Writing it scrolls the view at the next Step
    // or Drag; the layout the content has when first seen stands.
    float verticalNormalizedPosition = 1.0f;
    bool vertical = true;
    bool horizontal = false;

    // Once per frame while shown: a position the game wrote moves the content (and stops a
    // fling), content the game moved or grew gives the position back, and a fling glides on.
    void Step(double deltaTime);
    // Moves the content by deltaY canvas units (positive moves it up), clamped so that neither end
    // leaves the view; content shorter than the view does not move. Returns the distance moved.
    float Drag(float deltaY);
    // Lets the content glide on at that speed (canvas units per second, positive up), slowing
    // down each Step until it stops or meets an end; zero stops it.
    void Fling(float velocity) { flingVelocity = velocity; }
    bool flinging() const { return flingVelocity != 0.0f; }

private:
    // Takes in what the game changed since the last look.
    void Settle();

    // The position as the area last left it; NaN before the first look.
    float settledPosition = NAN;
    float flingVelocity = 0.0f;
};
