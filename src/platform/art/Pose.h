#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RigPart;

// Where one part of a figure stands at a moment, relative to the figure origin (feet or ground centre).
// (x, y) is where the part's pivot lands, in canvas units with y pointing down; the part's picture is
// drawn scaled by (scaleX, scaleY) and turned by rotation degrees (clockwise on screen) about its pivot.
// Figures face right; to face left, negate x and rotation and mirror each picture about its pivot.
struct PartTransform {
    const RigPart* part = nullptr;   // the rig's part: file, size and pivot for drawing
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double alpha = 1.0;
    bool visible = true;
};

// A whole figure at one moment: one transform per part, in drawing order (back to front).
struct Pose {
    std::string animation;               // the animation actually sampled (after any fallback)
    std::vector<PartTransform> parts;

    // The transform of the named part, or nullptr when the figure has no such part.
    const PartTransform* Find(std::string_view name) const;
};
