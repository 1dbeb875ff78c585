#pragma once

#include "platform/engine/Component.h"

// Fades a node and everything under it as one picture: the renderer draws the subtree on its own
// as it would be unfaded, then lays that picture over what lies below with this alpha, so parts
// of the group that overlap do not show through each other. Draws nothing by itself.
class GroupAlpha : public Component {
public:
    // 1 draws the subtree as usual, 0 hides it; the renderer clamps other values.
    float alpha = 1.0f;

    GroupAlpha() = default;
    explicit GroupAlpha(float alpha) : alpha(alpha) {}
};
