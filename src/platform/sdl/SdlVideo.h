#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "platform/engine/Vec2.h"
#include "platform/sdl/CanvasGeometry.h"

// The game's window and its renderer. A real window is resizable and uses the graphics card when
// it can; headless, SDL's dummy video driver and the software renderer draw the same pixels
// without a display.
class SdlVideo {
public:
    // The smallest the window can be made, in pixels.
    static constexpr int kSmallestWidth = 180;
    static constexpr int kSmallestHeight = 320;

    struct Options {
        int width = 540;
        int height = 960;
        bool headless = false;
        std::string title = "Quillfern";
    };

    // Starts SDL's video, image and font layers and opens the window; nullptr, with *error, on failure.
    static std::unique_ptr<SdlVideo> Open(const Options& options, std::string* error);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    SDL_Window* window() const { return sdlWindow; }
    SDL_Renderer* renderer() const { return sdlRenderer; }
    bool headless() const { return isHeadless; }
    // The canvas placed in the renderer's output as it is now (the window may have been resized).
    CanvasGeometry Geometry() const;
    // A position in window coordinates (as mouse events give them) in output pixels.
    Vec2 WindowToPixels(Vec2 point) const;
    // Gives the window the picture of an SVG file as its icon; a file that cannot be drawn leaves the default.
    void SetIcon(const std::string& svgFile);
    // Writes what the renderer has drawn so far as a PNG; false with *error when it cannot.
    bool SaveScreenshot(const std::string& path, std::string* error) const;

private:
    SdlVideo() = default;

    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    bool isHeadless = false;
    bool imageStarted = false;
    bool fontsStarted = false;
};
