#pragma once

// The portrait canvas every scene is laid out on, in canvas units: origin bottom left, y up.
struct CanvasSize {
    static constexpr float kWidth = 1080.0f;
    static constexpr float kHeight = 1920.0f;
};
