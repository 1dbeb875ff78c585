/*
 * Builds, combines and inverts the affine maps that place nodes. Local joins a node's scale,
 * facing, rotation and position into one map, Then chains maps, and Apply and Invert carry points
 * through them. The sums run in double and are narrowed to float only in the resulting points.
 */
#include "platform/engine/Affine2D.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Node.h"

Affine2D Affine2D::Local(const Node& node) {
    Vec2 scale = node.localScale();
    // Facing is a mirrored x axis, so it only changes the sign of the x scale.
    double sx = node.flipped() ? -scale.x : scale.x;
    double sy = scale.y;
    Affine2D turn = Rotation(node.rotation());
    Vec2 place = node.localPosition();
    // Translation, then rotation, then scale, multiplied out.
    return {turn.a * sx, turn.b * sx, turn.c * sy, turn.d * sy, place.x, place.y};
}

Affine2D Affine2D::Translation(double x, double y) {
    return {1.0, 0.0, 0.0, 1.0, x, y};
}

Affine2D Affine2D::Scaling(double x, double y) {
    return {x, 0.0, 0.0, y, 0.0, 0.0};
}

Affine2D Affine2D::Rotation(double degrees) {
    // Gives the exact identity and spares the trigonometry.
    if (degrees == 0.0) {
        return {};
    }
    double radians = degrees * std::numbers::pi / 180.0;
    double cosine = std::cos(radians);
    double sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0.0, 0.0};
}

// Translation(10, 0).Then(Scaling(2, 2)) scales first and takes (1, 1) to (12, 2).
Affine2D Affine2D::Then(const Affine2D& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,
            a * inner.c + c * inner.d, b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
}

Vec2 Affine2D::Apply(Vec2 p) const {
    return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
}

std::optional<Vec2> Affine2D::Invert(Vec2 p) const {
    double det = Determinant();
    // A zero scale on either axis ends here, before the division.
    if (std::abs(det) < 1e-12) {
        return std::nullopt;
    }
    double x = p.x - tx;
    double y = p.y - ty;
    return Vec2{static_cast<float>((d * x - c * y) / det), static_cast<float>((-b * x + a * y) / det)};
}
