#pragma once

#include <optional>

#include "platform/engine/Vec2.h"

class Node;

// A 2D affine map (x, y) -> (a x + c y + tx, b x + d y + ty): the one transform maths of the
// tree. Node's conversions, the renderer and the hit test all compose Local maps parent first.
struct Affine2D {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    // The node's own placement in its parent's space: position, rotation, scale and facing.
    static Affine2D Local(const Node& node);
    // Moves points by (x, y).
    static Affine2D Translation(double x, double y);
    // Scales along the axes; a negative factor mirrors.
    static Affine2D Scaling(double x, double y);
    // Counter-clockwise by degrees when y points up (clockwise when y points down).
    static Affine2D Rotation(double degrees);

    // This map applied after inner: (this * inner)(p) = this(inner(p)).
    Affine2D Then(const Affine2D& inner) const;
    // Where the map takes a point.
    Vec2 Apply(Vec2 point) const;
    // The point that maps to `point`; nothing when the map collapses space.
    std::optional<Vec2> Invert(Vec2 point) const;
    double Determinant() const { return a * d - b * c; }
};
