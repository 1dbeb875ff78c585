/*
 * Keeps the last drawn frame so that the next can be drawn over it. Hold picks the target, the
 * window or a texture of its size, and says whether the old picture is still there; Show then
 * copies a held texture to the window. Each Show answers the Hold before it.
 */
#include "platform/sdl/FrameCanvas.h"

#include <cstring>

#include "platform/engine/Log.h"

FrameCanvas::FrameCanvas(SDL_Renderer* renderer) : renderer(renderer) {
    SDL_RendererInfo info{};
    windowKeeps = SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
                  std::strcmp(info.name, "software") == 0;
}

FrameCanvas::~FrameCanvas() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
}

bool FrameCanvas::Hold() {
    held = false;
    SDL_SetRenderTarget(renderer, nullptr);
    int w = 0;
    int h = 0;
    if (failed || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return false;
    }
    if (windowKeeps) {
        bool kept = w == width && h == height;
        width = w;
        height = h;
        return kept;
    }
    // A new size makes the old pixels useless: after 800x600, a 1024x768 window gets a fresh
    // texture and false, so the caller draws everything.
    bool kept = texture != nullptr && w == width && h == height;
    if (!kept) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        width = w;
        height = h;
    }
    if (texture == nullptr || SDL_SetRenderTarget(renderer, texture) != 0) {
        // Without a kept frame every frame is drawn whole, straight to the window.
        Log::Get().warn("No texture to keep the frame in ({0}): each frame is drawn whole", SDL_GetError());
        failed = true;
        SDL_SetRenderTarget(renderer, nullptr);
        return false;
    }
    held = true;
    return kept;
}

void FrameCanvas::Show() {
    if (!held) {
        return;
    }
    held = false;
    SDL_SetRenderTarget(renderer, nullptr);
    // Without blending the copy replaces the window's pixels, whatever alpha the texture holds.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
}
