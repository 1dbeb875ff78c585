#pragma once

#include <SDL.h>

// The frame the window shows, kept between frames. After a present a graphics card's back buffer
// holds nothing that can be drawn over, so there the frame is kept in a texture: a frame that
// changed only in places is drawn there onto the kept one and then copied to the window whole.
// The software renderer draws into the window's own pixels, which stay as they are after a
// present: the window itself keeps the frame.
class FrameCanvas {
public:
    explicit FrameCanvas(SDL_Renderer* renderer);
    ~FrameCanvas();
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Sends drawing to the kept frame. False when that holds no earlier frame: it was just made
    // (the window changed size), or no texture can be had and drawing goes to the window itself.
    bool Hold();
    // Copies the kept frame to the window and sends drawing back there.
    void Show();

private:
    SDL_Renderer* renderer;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool held = false;
    bool failed = false;
    bool windowKeeps = false;
};
