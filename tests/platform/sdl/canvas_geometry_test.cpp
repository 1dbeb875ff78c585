/*
 * Checks how a canvas of 1080 by 1920 units is fitted into a window: one scale for both axes,
 * spare room split evenly into bars, and y running up on the canvas but down in pixels.
 */
#include <gtest/gtest.h>

#include "platform/sdl/CanvasGeometry.h"

namespace {

// A window size and the fit it must give. For 1000 x 960 the smaller of 1000 / 1080 and 960 / 1920
// wins, 0.5, which leaves (1000 - 540) / 2 = 230 pixels on each side.
struct FitCase {
    int width;
    int height;
    PixelRect viewport;
    float scale;
};

class CanvasFit : public testing::TestWithParam<FitCase> {};

TEST_P(CanvasFit, FillsTheWindowWholeAndCentresTheRest) {
    const FitCase& c = GetParam();
    CanvasGeometry geometry(c.width, c.height);
    EXPECT_EQ(geometry.viewport(), c.viewport);
    EXPECT_FLOAT_EQ(geometry.scale(), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasFit, testing::Values(
    FitCase{540, 960, {0, 0, 540, 960}, 0.5f},
    FitCase{1080, 1920, {0, 0, 1080, 1920}, 1.0f},
    // Wider than the canvas: bars left and right.
    FitCase{1000, 960, {230, 0, 540, 960}, 0.5f},
    // Taller: bars above and below.
    FitCase{540, 1160, {0, 100, 540, 960}, 0.5f},
    FitCase{0, 960, {0, 0, 0, 0}, 0.0f},
    FitCase{-5, -5, {0, 0, 0, 0}, 0.0f}));

TEST(CanvasGeometry, CanvasCornersLandOnTheViewportCornersWithYFlipped) {
    CanvasGeometry geometry(1000, 960);
    EXPECT_EQ(geometry.ToPixels({0.0f, 0.0f}), (Vec2{230.0f, 960.0f}));
    EXPECT_EQ(geometry.ToPixels({1080.0f, 1920.0f}), (Vec2{770.0f, 0.0f}));
    EXPECT_EQ(geometry.ToCanvas({230.0f, 960.0f}), (Vec2{0.0f, 0.0f}));
    // The window's centre: (500 - 230) / 0.5 = 540 and (960 - 480) / 0.5 = 960.
    EXPECT_EQ(geometry.ToCanvas({500.0f, 480.0f}), (Vec2{540.0f, 960.0f}));
}

TEST(CanvasGeometry, WindowPointsRoundTripAndBarsLieOffTheCanvas) {
    CanvasGeometry geometry(540, 1160);
    for (Vec2 pixel : {Vec2{0.0f, 100.0f}, Vec2{270.0f, 580.0f}, Vec2{539.0f, 1059.0f}, Vec2{13.5f, 777.25f}}) {
        Vec2 canvas = geometry.ToCanvas(pixel);
        EXPECT_TRUE(CanvasGeometry::OnCanvas(canvas));
        Vec2 back = geometry.ToPixels(canvas);
        EXPECT_NEAR(back.x, pixel.x, 1e-3f);
        EXPECT_NEAR(back.y, pixel.y, 1e-3f);
    }
    // The viewport covers y from 100 to 1060, so 50 and 1100 fall into the bars.
    EXPECT_FALSE(CanvasGeometry::OnCanvas(geometry.ToCanvas({270.0f, 50.0f})));
    EXPECT_FALSE(CanvasGeometry::OnCanvas(geometry.ToCanvas({270.0f, 1100.0f})));
}

TEST(CanvasGeometry, AnEmptyWindowMapsEveryPointOffTheCanvas) {
    // The scale is 0 here, so there is no real inverse to map with.
    CanvasGeometry geometry(0, 0);
    EXPECT_FALSE(CanvasGeometry::OnCanvas(geometry.ToCanvas({0.0f, 0.0f})));
}

}  // namespace
