/*
 * Turns a request for art at a pixel size into a cached texture. Get finds the art's record, whose
 * file is read once, and looks for a texture under the art number, size and corner scale. On a
 * miss it either lends a texture of another size or calls Rasterise, which draws through Picture,
 * directly or by way of Sliced, and uploads the result. BeginFrame has to run before each frame's
 * calls to Get with a number one higher than the last, as both the pixel budget and the test for a
 * settled size depend on it.
 */
#include "platform/sdl/SvgCache.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <SDL_image.h>

#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"
#include "platform/sdl/SvgRoot.h"

namespace {

// The byte order of the frames, the layers and the text blocks.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// The smallest stand-in, as a share of the width asked for, before a sharper one is rasterised.
constexpr double kSmallestStandIn = 0.7;

// True when every pixel of a 32-bit surface with alpha is fully opaque.
bool Opaque(const SDL_Surface& surface) {
    Uint32 alpha = surface.format->Amask;
    // The loop below reads 32-bit pixels through the alpha mask, so any other layout is reported
    // as not opaque.
    if (surface.format->BytesPerPixel != 4 || alpha == 0) {
        return false;
    }
    for (int y = 0; y < surface.h; ++y) {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond its width.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x) {
            if ((row[x] & alpha) != alpha) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

SvgCache::SvgCache(SDL_Renderer* renderer, std::filesystem::path artFolder, std::size_t budgetBytes)
    : renderer(renderer), artFolder(std::move(artFolder)), textures(budgetBytes) {}

void SvgCache::BeginFrame(std::uint64_t frame) {
    textures.BeginFrame(frame);
    currentFrame = frame;
    pixelsLeft = kPixelsPerFrame;
    // Keeps what was asked in the previous frame, which Get needs to see a size as steady, and
    // drops the rest: at frame 10 a stamp of 9 stays and 8 goes.
    std::erase_if(asked, [frame](const auto& entry) { return entry.second + 1 < frame; });
}

std::string SvgCache::FitToSize(const std::string& svg, int width, int height) {
    std::optional<SvgRoot> found = SvgRoot::Of(svg);
    if (!found || !found->Attribute("viewBox")) {
        return svg;
    }
    std::string root = found->tag;
    // Drops the root's own size and alignment: only whole attributes, not stroke-width and the like.
    for (const char* name : {"width", "height", "preserveAspectRatio"}) {
        // The leading space is what stops "width" from matching inside stroke-width.
        std::string attribute = std::string(" ") + name + "=";
        for (std::size_t at = root.find(attribute); at != std::string::npos; at = root.find(attribute)) {
            std::size_t quote = at + attribute.size();
            // The value ends at the same quote character that opened it. With no closing quote the
            // text is returned untouched rather than half edited.
            std::size_t end = quote < root.size() ? root.find(root[quote], quote + 1) : std::string::npos;
            if (end == std::string::npos) {
                return svg;
            }
            root.erase(at, end + 1 - at);
        }
    }
    // The tag excludes its closing '>', which comes back with the text from found->end. A
    // preserveAspectRatio of none lets width and height stretch independently.
    root += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\" preserveAspectRatio=\"none\"";
    return svg.substr(0, found->begin) + root + svg.substr(found->end);
}

bool SvgCache::Exists(const std::string& name) {
    return ArtNamed(name).text.has_value();
}

SvgCache::Art& SvgCache::ArtNamed(const std::string& name) {
    if (auto found = arts.find(name); found != arts.end()) {
        return found->second;
    }
    Art art;
    // The map's size serves as the next number, which is unique only as long as no entry is
    // removed from arts.
    art.number = static_cast<std::uint32_t>(arts.size());
    art.text = ReadWholeFile(artFolder / (name + ".svg"));
    if (art.text) {
        std::optional<SvgRoot> root = SvgRoot::Of(*art.text);
        art.sliced = root && root->ReadSlice().has_value();
    }
    // A missing file is remembered too, so one added later is not noticed. The returned reference
    // survives later insertions, since an unordered_map does not move its elements.
    return arts.emplace(name, std::move(art)).first->second;
}

const CachedTexture* SvgCache::Get(const std::string& name, int width, int height, double unitPixels) {
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    Art& art = ArtNamed(name);
    // Plain art uses 0, so a change in unitPixels does not split its textures. For sliced art,
    // rounding lets 1.499 and 1.501 share key 150, and the lower clamp keeps the key at 1 or more,
    // because Rasterise takes 0 to mean unsliced.
    int corner = art.text && art.sliced ? static_cast<int>(std::lround(std::clamp(unitPixels, 0.01, 16.0) * 100.0)) : 0;
    Key key{art.number, width, height, corner};
    if (const CachedTexture* cached = textures.Find(key)) {
        // An entry without a texture records an earlier failure: it is neither retried nor logged
        // again while it stays cached.
        return cached->texture != nullptr ? cached : nullptr;
    }
    if (!art.text) {
        if (!art.warned) {
            Log::Get().warn("Art \"{0}\" is missing: no file {1}", name, (artFolder / (name + ".svg")).string());
            art.warned = true;
        }
        return nullptr;
    }
    const std::string* svg = &*art.text;
    auto seen = asked.find(key);
    bool steady = seen != asked.end() && seen->second + 1 >= currentFrame;
    asked[key] = currentFrame;
    std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    // Anything already rasterised this frame has lowered pixelsLeft. A 2000 x 1000 picture exceeds
    // the whole budget, yet passes if it comes first; it leaves -500000, and later misses then
    // borrow another size if there is one.
    bool frameStarted = pixelsLeft < kPixelsPerFrame;
    bool overBudget = pixels > pixelsLeft && frameStarted;
    if (!steady || overBudget) {
        auto sameArt = [&art](const Key& other) { return std::get<0>(other) == art.number; };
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
    bool opaque = false;
    SDL_Texture* texture = Rasterise(name, *svg, width, height, corner / 100.0, opaque);
    int w = 0;
    int h = 0;
    if (texture != nullptr) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    // Failures are inserted as well, with a null texture and zero size, for the lookup above to
    // find.
    const CachedTexture* entry = textures.Insert(key, texture, w, h, opaque);
    return entry->texture != nullptr ? entry : nullptr;
}

SDL_Surface* SvgCache::Picture(const std::string& name, const std::string& svg, int width, int height) {
    std::string fitted = FitToSize(svg, width, height);
    // The stream reads fitted in place without copying it, so the string must outlive the stream.
    // The SVG loader leaves the stream open, hence the close below.
    SDL_RWops* stream = SDL_RWFromConstMem(fitted.data(), static_cast<int>(fitted.size()));
    SDL_Surface* surface = stream ? IMG_LoadSizedSVG_RW(stream, width, height) : nullptr;
    if (stream != nullptr) {
        SDL_RWclose(stream);
    }
    if (surface == nullptr) {
        Log::Get().warn("Art \"{0}\" could not be drawn: {1}", name, IMG_GetError());
    }
    return surface;
}

SDL_Texture* SvgCache::Rasterise(const std::string& name, const std::string& svg, int width, int height,
                                 double cornerScale, bool& opaque) {
    std::optional<SvgRoot> root = SvgRoot::Of(svg);
    // SDL_image keeps hold of what it parsed from a text without a picture size; such text is
    // refused before it gets there.
    if (!root || !root->HasPictureSize()) {
        Log::Get().warn("Art \"{0}\" could not be drawn: it is not an SVG picture with a size", name);
        return nullptr;
    }
    std::optional<SvgRoot::Slice> slice = cornerScale > 0.0 ? root->ReadSlice() : std::nullopt;
    SDL_Surface* surface = slice ? Sliced(name, svg, *slice, width, height, cornerScale)
                                 : Picture(name, svg, width, height);
    if (surface == nullptr) {
        return nullptr;
    }
    opaque = Opaque(*surface);
    // The rasteriser's byte order is not the frame's: the software renderer would blend such a
    // texture through its slow general path on every draw, so it is turned into the frame's once.
    if (surface->format->format != kTextureFormat) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kTextureFormat, 0);
        // If the conversion fails, the original surface is still used, only drawn more slowly.
        if (converted != nullptr) {
            SDL_FreeSurface(surface);
            surface = converted;
        }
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

SDL_Surface* SvgCache::Sliced(const std::string& name, const std::string& svg, const SvgRoot::Slice& slice,
                              int width, int height, double cornerScale) {
    // Corners never take more than the rectangle has room for.
    double scale = std::min({cornerScale, width / static_cast<double>(slice.left + slice.right),
                             height / static_cast<double>(slice.top + slice.bottom)});
    int baseWidth = std::max(1, static_cast<int>(std::lround(slice.viewWidth * scale)));
    int baseHeight = std::max(1, static_cast<int>(std::lround(slice.viewHeight * scale)));
    SDL_Surface* base = Picture(name, svg, baseWidth, baseHeight);
    if (base == nullptr) {
        return nullptr;
    }
    // In the picture's own format: the linear stretch works only between surfaces of one format.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, base->format->format);
    if (target == nullptr) {
        SDL_FreeSurface(base);
        return nullptr;
    }
    // Both grids use the same rounded border sizes, so corners match pixel for pixel. For a view
    // 100 wide with borders of 20 at scale 1, drawn 300 wide, columns 0, 20, 80, 100 map to 0, 20,
    // 280, 300.
    auto edge = [scale](float units) { return static_cast<int>(std::lround(units * scale)); };
    const int from[2][4] = {{0, edge(slice.left), baseWidth - edge(slice.right), baseWidth},
                            {0, edge(slice.top), baseHeight - edge(slice.bottom), baseHeight}};
    const int to[2][4] = {{0, edge(slice.left), width - edge(slice.right), width},
                          {0, edge(slice.top), height - edge(slice.bottom), height}};
    // Copies alpha as it is; blending into the empty target would alter translucent pixels.
    SDL_SetSurfaceBlendMode(base, SDL_BLENDMODE_NONE);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            SDL_Rect source{from[0][column], from[1][row], from[0][column + 1] - from[0][column], from[1][row + 1] - from[1][row]};
            SDL_Rect place{to[0][column], to[1][row], to[0][column + 1] - to[0][column], to[1][row + 1] - to[1][row]};
            // A zero border makes an empty row or column, which has nothing to copy.
            if (source.w <= 0 || source.h <= 0 || place.w <= 0 || place.h <= 0) {
                continue;
            }
            if (source.w == place.w && source.h == place.h) {
                SDL_BlitSurface(base, &source, target, &place);
            } else {
                SDL_SoftStretchLinear(base, &source, target, &place);
            }
        }
    }
    SDL_FreeSurface(base);
    return target;
}
