#pragma once

#include "platform/engine/CanvasSize.h"
#include "platform/engine/Vec2.h"

// A rectangle in window pixels, y pointing down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const PixelRect&) const = default;
};

// Places the portrait canvas (1080 x 1920 units, origin bottom left, y up) in a window of any
// size: scaled to fit whole, centred, with bars on the sides that do not match its shape.
class CanvasGeometry {
public:
    static constexpr float kCanvasWidth = CanvasSize::kWidth;
    static constexpr float kCanvasHeight = CanvasSize::kHeight;

    // For a drawable area of pixelWidth x pixelHeight; a zero or negative size gives an empty viewport.
    CanvasGeometry(int pixelWidth, int pixelHeight);

    // Window pixels per canvas unit.
    float scale() const { return pixelsPerUnit; }
    // Where the canvas lands in the window.
    const PixelRect& viewport() const { return area; }
    int pixelWidth() const { return windowWidth; }
    int pixelHeight() const { return windowHeight; }

    // A window pixel position (y down) as a canvas point; points on the bars land outside the canvas.
    Vec2 ToCanvas(Vec2 pixel) const;
    // A canvas point as a window pixel position (y down).
    Vec2 ToPixels(Vec2 canvas) const;
    // True when the canvas point lies on the canvas (not on a bar).
    static bool OnCanvas(Vec2 canvas);

private:
    int windowWidth = 0;
    int windowHeight = 0;
    float pixelsPerUnit = 0.0f;
    PixelRect area;
};
