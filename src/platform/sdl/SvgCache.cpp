#include "platform/sdl/SvgCache.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SDL_image.h>

#include "platform/engine/Log.h"

namespace {

// The smallest stand-in, as a share of the width asked for, before a sharper one is rasterised.
constexpr double kSmallestStandIn = 0.7;

// True when the text has an <svg> root that gives a viewBox, or a width and a height.
bool HasPictureSize(const std::string& svg) {
    std::size_t open = svg.find("<svg");
    std::size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) {
        return false;
    }
    std::string root = svg.substr(open, close - open);
    return root.find(" viewBox=") != std::string::npos ||
           (root.find(" width=") != std::string::npos && root.find(" height=") != std::string::npos);
}

}  // namespace

SvgCache::SvgCache(SDL_Renderer* renderer, std::filesystem::path artFolder, std::size_t budgetBytes)
    : renderer(renderer), artFolder(std::move(artFolder)), textures(budgetBytes) {}

void SvgCache::BeginFrame(std::uint64_t frame) {
    textures.BeginFrame(frame);
    currentFrame = frame;
    pixelsLeft = kPixelsPerFrame;
    std::erase_if(asked, [frame](const auto& entry) { return entry.second + 1 < frame; });
}

std::string SvgCache::FitToSize(const std::string& svg, int width, int height) {
    std::size_t open = svg.find("<svg");
    std::size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) {
        return svg;
    }
    std::string root = svg.substr(open, close - open);
    if (root.find("viewBox") == std::string::npos) {
        return svg;
    }
    // Drops the root's own size and alignment: only whole attributes, not stroke-width and the like.
    for (const char* name : {"width", "height", "preserveAspectRatio"}) {
        std::string attribute = std::string(" ") + name + "=";
        for (std::size_t at = root.find(attribute); at != std::string::npos; at = root.find(attribute)) {
            std::size_t quote = at + attribute.size();
            std::size_t end = quote < root.size() ? root.find(root[quote], quote + 1) : std::string::npos;
            if (end == std::string::npos) {
                return svg;
            }
            root.erase(at, end + 1 - at);
        }
    }
    root += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\" preserveAspectRatio=\"none\"";
    return svg.substr(0, open) + root + svg.substr(close);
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
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    Key key{name, width, height};
    if (const CachedTexture* cached = textures.Find(key)) {
        return cached->texture != nullptr ? cached : nullptr;
    }
    const std::string* svg = Source(name, true);
    if (svg == nullptr) {
        return nullptr;
    }
    auto seen = asked.find(key);
    bool steady = seen != asked.end() && seen->second + 1 >= currentFrame;
    asked[key] = currentFrame;
    std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    bool frameStarted = pixelsLeft < kPixelsPerFrame;
    bool overBudget = pixels > pixelsLeft && frameStarted;
    if (!steady || overBudget) {
        auto sameArt = [&name](const Key& other) { return std::get<0>(other) == name; };
        auto distance = [width](const Key& other) { return std::abs(std::get<1>(other) - width); };
        const CachedTexture* stand = textures.FindBest(sameArt, distance);
        // A stand-in much smaller than wanted would look blurred: then a new one is made, budget permitting.
        bool sharpEnough = stand != nullptr && stand->width >= width * kSmallestStandIn;
        if (stand != nullptr && (sharpEnough || overBudget)) {
            return stand;
        }
    }
    pixelsLeft -= pixels;
    asked.erase(key);
    SDL_Texture* texture = Rasterise(name, FitToSize(*svg, width, height), width, height);
    int w = 0;
    int h = 0;
    if (texture != nullptr) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    const CachedTexture* entry = textures.Insert(key, texture, w, h);
    return entry->texture != nullptr ? entry : nullptr;
}

SDL_Texture* SvgCache::Rasterise(const std::string& name, const std::string& svg, int width, int height) {
    // SDL_image keeps hold of what it parsed from a text without a picture size; such text is
    // refused before it gets there.
    if (!HasPictureSize(svg)) {
        Log::Get().warn("Art \"{0}\" could not be drawn: it is not an SVG picture with a size", name);
        return nullptr;
    }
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
