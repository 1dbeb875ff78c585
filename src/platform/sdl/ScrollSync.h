#pragma once

#include <vector>

#include "platform/engine/WeakRef.h"

class ScrollArea;

// Keeps each scroll area's content node and its verticalNormalizedPosition in step. The node tree
// stays the truth: a position the game writes moves the content, and content the game moves (or
// grows) gives the position back. Drags move the content and clamp it to its ends.
class ScrollSync {
public:
    // Once per frame for a scroll area that is shown.
    void Update(ScrollArea& area);
    // Moves the content by deltaY canvas units (positive moves it up), clamped so that neither end
    // leaves the area; content shorter than the area does not move. Returns the distance moved.
    float Drag(ScrollArea& area, float deltaY);

private:
    struct Seen {
        WeakRef<ScrollArea> area;
        float position = 0.0f;
    };

    Seen& Entry(ScrollArea& area);

    std::vector<Seen> seen;
};
