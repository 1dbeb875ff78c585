/*
 * Sends drawing to offscreen textures and lays the result back with a fade. Push takes the layer
 * for the present nesting depth, notes the target below it and clears the area; Pop and
 * PopAsPicture both undo the latest Push, so a Push is matched by exactly one of them, even when
 * it returned false. The size of the open stack is also the index into the kept layers, which ties
 * the two lists together. Textures outlive a Pop and are freed when the output size changes, when
 * making a layer fails or when the stack is destroyed.
 */
#include "platform/sdl/LayerStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Log.h"

LayerStack::~LayerStack() {
    for (Layer& layer : layers) {
        Free(layer);
    }
}

void LayerStack::Free(Layer& layer) {
    if (layer.picture != nullptr) {
        SDL_DestroyTexture(layer.picture);
    }
    if (layer.colours != nullptr) {
        SDL_DestroyTexture(layer.colours);
    }
    // Resetting to an empty Layer clears the pointers, so a second Free does nothing and LayerAt
    // sees the slot as missing.
    layer = {};
}

// The pointer returned goes into the vector and may dangle once a deeper layer resizes it, so it
// is used at once and Pop looks its layer up again by index.
LayerStack::Layer* LayerStack::LayerAt(std::size_t depth) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        return nullptr;
    }
    if (layers.size() <= depth) {
        layers.resize(depth + 1);
    }
    Layer& layer = layers[depth];
    if (layer.picture != nullptr && layer.width == width && layer.height == height) {
        return &layer;
    }
    Free(layer);
    layer.picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    // Drawn over a clear layer, colours come out multiplied by their coverage: laid over the
    // frame as they are, the edges would darken.
    SDL_BlendMode premultiplied =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // The result is layer + below * (1 - layer alpha). Setting the mode fails on renderers without
    // custom blending, and then Pop takes the three-step way, which needs the second texture.
    layer.oneStep = layer.picture != nullptr && SDL_SetTextureBlendMode(layer.picture, premultiplied) == 0;
    if (layer.picture != nullptr && !layer.oneStep) {
        layer.colours = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    }
    if (layer.picture == nullptr || (!layer.oneStep && layer.colours == nullptr)) {
        // A failed layer is tried again at the next Push, so without this flag the warning could
        // be repeated many times a frame.
        if (!warned) {
            Log::Get().warn("No offscreen layer of {0}x{1} ({2}): faded groups are drawn unfaded", width, height,
                            SDL_GetError());
            warned = true;
        }
        // Also drops the picture when only the second texture could not be made.
        Free(layer);
        return nullptr;
    }
    layer.width = width;
    layer.height = height;
    return &layer;
}

bool LayerStack::Push(const SDL_Rect& area) {
    // The target is read before it is switched, so a nested layer remembers the layer under it.
    Opened opened{SDL_GetRenderTarget(renderer), area, false};
    Layer* layer = LayerAt(open.size());
    if (layer != nullptr && SDL_SetRenderTarget(renderer, layer->picture) == 0) {
        opened.layered = true;
        SDL_RenderSetClipRect(renderer, &area);
        // Blending is off so that the transparent fill replaces what an earlier use left there;
        // blended, it would change nothing.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer, &area);
    }
    // Recorded even without a layer, so that the matching Pop removes its own entry and not that
    // of an enclosing group.
    open.push_back(opened);
    return opened.layered;
}

void LayerStack::Pop(float alpha) {
    if (open.empty()) {
        return;
    }
    Opened opened = open.back();
    open.pop_back();
    if (!opened.layered) {
        return;
    }
    // With the entry removed, the stack's size is again the depth Push used: with two open, Pop
    // leaves one and takes layers[1].
    Layer& layer = layers[open.size()];
    // An alpha of 0.5 becomes 127.5, rounded to 128.
    auto fade = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    const SDL_Rect& area = opened.area;
    if (layer.oneStep) {
        SDL_SetRenderTarget(renderer, opened.below);
        SDL_RenderSetClipRect(renderer, &area);
        // The colours already carry their coverage, so they must be scaled along with the alpha:
        // an opaque red of 200 at fade 128 adds about 100 over the picture below, itself kept at
        // about half.
        SDL_SetTextureColorMod(layer.picture, fade, fade, fade);
        SDL_SetTextureAlphaMod(layer.picture, fade);
        SDL_RenderCopy(renderer, layer.picture, &area, &area);
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    // In three plain steps: the layer's colours copied without their alpha; the picture below
    // darkened by the layer's coverage times the alpha; the colours added at the alpha.
    SDL_SetRenderTarget(renderer, layer.colours);
    SDL_RenderSetClipRect(renderer, &area);
    // The last Pop left this texture tinted black and faded, so the tints are reset; otherwise the
    // colours would be copied as black.
    SDL_SetTextureBlendMode(layer.picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(layer.picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(layer.picture, 255);
    SDL_RenderCopy(renderer, layer.picture, &area, &area);

    SDL_SetRenderTarget(renderer, opened.below);
    SDL_RenderSetClipRect(renderer, &area);
    SDL_SetTextureBlendMode(layer.picture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(layer.picture, 0, 0, 0);
    SDL_SetTextureAlphaMod(layer.picture, fade);
    SDL_RenderCopy(renderer, layer.picture, &area, &area);
    // This texture has no alpha of its own, so the fade alone scales the colours, and coverage is
    // not multiplied in a second time.
    SDL_SetTextureBlendMode(layer.colours, SDL_BLENDMODE_ADD);
    SDL_SetTextureColorMod(layer.colours, 255, 255, 255);
    SDL_SetTextureAlphaMod(layer.colours, fade);
    SDL_RenderCopy(renderer, layer.colours, &area, &area);
    SDL_RenderSetClipRect(renderer, nullptr);
}

SDL_Texture* LayerStack::PopAsPicture(float alpha) {
    if (open.empty()) {
        return nullptr;
    }
    Opened opened = open.back();
    open.pop_back();
    if (!opened.layered) {
        return nullptr;
    }
    const SDL_Rect& area = opened.area;
    std::vector<Uint32> pixels(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
    // Reads the current target, so it must come before the target is switched back. An empty area
    // has no pixels and counts as not read.
    bool read = !pixels.empty() && SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                                        area.w * static_cast<int>(sizeof(Uint32))) == 0;
    // Done before the failure check, so that later drawing goes below even when no picture comes
    // of this layer.
    SDL_SetRenderTarget(renderer, opened.below);
    SDL_RenderSetClipRect(renderer, nullptr);
    if (!read) {
        return nullptr;
    }
    // The layer holds colours multiplied by their coverage; blending wants them plain, with the
    // coverage times the fade as their alpha: the same sum as Pop's, in one plain step.
    auto fade = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    for (Uint32& pixel : pixels) {
        std::uint32_t coverage = pixel >> 24;
        // Skipped because the division below needs a coverage above zero.
        if (coverage == 0) {
            pixel = 0;
            continue;
        }
        // Undoes the multiplication, rounding to nearest: coverage 128 with a stored 64 gives (64
        // * 255 + 64) / 128 = 128. The cap stops a colour rounded above its coverage from spilling
        // into the next channel.
        auto plain = [&](int shift) {
            std::uint32_t premultiplied = (pixel >> shift) & 0xFFu;
            return std::min<std::uint32_t>(255u, (premultiplied * 255u + coverage / 2u) / coverage) << shift;
        };
        // Coverage 128 at fade 128 gives (16384 + 127) / 255 = 64.
        std::uint32_t faded = (coverage * fade + 127u) / 255u;
        pixel = (faded << 24) | plain(16) | plain(8) | plain(0);
    }
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
    int pitch = area.w * static_cast<int>(sizeof(Uint32));
    if (picture == nullptr || SDL_UpdateTexture(picture, nullptr, pixels.data(), pitch) != 0) {
        if (picture != nullptr) {
            SDL_DestroyTexture(picture);
        }
        return nullptr;
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    return picture;
}
