#include "platform/sdl/SvgCache.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SDL_image.h>

#include "platform/engine/Log.h"

SvgCache::SvgCache(SDL_Renderer* renderer, std::filesystem::path artFolder, std::size_t budgetBytes)
    : renderer(renderer), artFolder(std::move(artFolder)), textures(budgetBytes) {}

void SvgCache::BeginFrame(std::uint64_t frame) {
    textures.BeginFrame(frame);
    pixelsLeft = kPixelsPerFrame;
}

int SvgCache::RoundSize(int pixels) {
    if (pixels <= 0) {
        return 0;
    }
    if (pixels <= 64) {
        return (pixels + 3) / 4 * 4;
    }
    int step = static_cast<int>(std::bit_floor(static_cast<unsigned>(pixels)) / 16u);
    return (pixels + step - 1) / step * step;
}

bool SvgCache::Exists(const std::string& name) {
    return Source(name, false) != nullptr;
}

const std::string* SvgCache::Source(const std::string& name, bool warnWhenMissing) {
    if (auto found = sources.find(name); found != sources.end()) {
        return &found->second;
    }
    if (auto known = missing.find(name); known != missing.end()) {
        if (warnWhenMissing && !known->second) {
            Log::Get().warn("Art \"{0}\" is missing: no file {1}", name, (artFolder / (name + ".svg")).string());
            known->second = true;
        }
        return nullptr;
    }
    std::ifstream file(artFolder / (name + ".svg"), std::ios::binary);
    if (!file) {
        missing.emplace(name, false);
        return Source(name, warnWhenMissing);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return &sources.emplace(name, text.str()).first->second;
}

const CachedTexture* SvgCache::Get(const std::string& name, int width, int height) {
    width = RoundSize(std::clamp(width, 1, 4096));
    height = RoundSize(std::clamp(height, 1, 4096));
    Key key{name, width, height};
    if (const CachedTexture* cached = textures.Find(key)) {
        return cached->texture != nullptr ? cached : nullptr;
    }
    const std::string* svg = Source(name, true);
    if (svg == nullptr) {
        return nullptr;
    }
    std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    // The first picture of a frame is always made, however big, so every size comes in the end.
    bool frameStarted = pixelsLeft < kPixelsPerFrame;
    if (pixels > pixelsLeft && frameStarted) {
        auto sameArt = [&name](const Key& other) { return std::get<0>(other) == name; };
        auto distance = [width](const Key& other) { return std::abs(std::get<1>(other) - width); };
        if (const CachedTexture* stand = textures.FindBest(sameArt, distance)) {
            return stand;
        }
    }
    pixelsLeft -= pixels;
    SDL_Texture* texture = Rasterise(name, *svg, width, height);
    int w = 0;
    int h = 0;
    if (texture != nullptr) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    const CachedTexture* entry = textures.Insert(key, texture, w, h);
    return entry->texture != nullptr ? entry : nullptr;
}

SDL_Texture* SvgCache::Rasterise(const std::string& name, const std::string& svg, int width, int height) {
    SDL_RWops* stream = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface = stream ? IMG_LoadSizedSVG_RW(stream, width, height) : nullptr;
    if (stream != nullptr) {
        SDL_RWclose(stream);
    }
    if (surface == nullptr) {
        Log::Get().warn("Art \"{0}\" could not be drawn: {1}", name, IMG_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        Log::Get().warn("Art \"{0}\" could not become a texture: {1}", name, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}
