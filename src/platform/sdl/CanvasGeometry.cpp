/*
 * Fits the canvas into a window and converts points both ways, flipping the y axis. A window
 * without area keeps scale 0, which ToCanvas answers with a point off the canvas instead of
 * dividing.
 */
#include "platform/sdl/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

CanvasGeometry::CanvasGeometry(int pixelWidth, int pixelHeight)
    : windowWidth(std::max(pixelWidth, 0)), windowHeight(std::max(pixelHeight, 0)) {
    if (windowWidth == 0 || windowHeight == 0) {
        return;
    }
    // The tighter side decides: 1920 x 1080 pixels give min(1.778, 0.5625) = 0.5625, so the
    // viewport is 608 wide (607.5 rounded) and 1080 high, at x = 656.
    pixelsPerUnit = std::min(windowWidth / kCanvasWidth, windowHeight / kCanvasHeight);
    area.w = std::clamp(static_cast<int>(std::lround(kCanvasWidth * pixelsPerUnit)), 1, windowWidth);
    area.h = std::clamp(static_cast<int>(std::lround(kCanvasHeight * pixelsPerUnit)), 1, windowHeight);
    area.x = (windowWidth - area.w) / 2;
    area.y = (windowHeight - area.h) / 2;
}

Vec2 CanvasGeometry::ToCanvas(Vec2 pixel) const {
    if (pixelsPerUnit <= 0.0f) {
        return {-1.0f, -1.0f};
    }
    // At scale 0.5 without bars, pixel (270, 240) is canvas point (540, 1440).
    return {(pixel.x - area.x) / pixelsPerUnit, kCanvasHeight - (pixel.y - area.y) / pixelsPerUnit};
}

Vec2 CanvasGeometry::ToPixels(Vec2 canvas) const {
    return {area.x + canvas.x * pixelsPerUnit, area.y + (kCanvasHeight - canvas.y) * pixelsPerUnit};
}

bool CanvasGeometry::OnCanvas(Vec2 canvas) {
    return canvas.x >= 0.0f && canvas.x <= kCanvasWidth && canvas.y >= 0.0f && canvas.y <= kCanvasHeight;
}
