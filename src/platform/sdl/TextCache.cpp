/*
 * Renders labels to SDL textures and caches them by key. On a miss, Get calls Render, which has
 * TextLayout::Fit choose a size and lines using widths measured from the font library, then draws
 * the pieces onto one surface and uploads it. SegmentsWidth and DrawSegments have to scale and
 * round in the same way, since pieces are placed by the first and drawn by the second. A failed
 * render is cached too, as an entry without a texture.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/sdl/RichText.h"
#include "platform/sdl/TextLayout.h"

namespace {

// Text smaller than this many pixels is hard to read on any screen.
constexpr int kLegiblePixels = 9;
// A text is never shrunk below this share of the size it was asked at.
constexpr double kSmallestShare = 0.5;

SDL_Color ToSdl(const std::array<std::uint8_t, 3>& rgb, std::uint8_t alpha = 255) {
    return {rgb[0], rgb[1], rgb[2], alpha};
}

// The caller owns the surface and must free it. A null result means there is nothing to draw.
SDL_Surface* RenderPiece(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (font == nullptr || text.empty()) {
        return nullptr;
    }
    return TTF_RenderUTF8_Blended(font, text.c_str(), color);
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts, std::size_t budgetBytes)
    : renderer(renderer), fonts(fonts), blocks(budgetBytes) {}

// Seven hundredths of the size, rounded, and at least one pixel: 30 gives 2, and 5 gives 1 instead
// of 0.
int TextCache::OutlineWidth(int pixelSize) {
    return std::max(1, static_cast<int>(std::lround(pixelSize * 0.07)));
}

// Half the size but not below the legible minimum, and never above the size asked for: 40 gives
// 20, 12 gives 9, and 7 stays 7.
int TextCache::SmallestSize(int pixelSize) {
    return std::min(pixelSize, std::max(kLegiblePixels, static_cast<int>(std::lround(pixelSize * kSmallestShare))));
}

const CachedTexture* TextCache::Get(const TextKey& key) {
    if (key.markup.empty() || key.pixelSize <= 0) {
        return nullptr;
    }
    if (const CachedTexture* cached = blocks.Find(key)) {
        // An entry without a texture records an earlier failure; returning here avoids rendering
        // the same text again on each call.
        return cached->texture != nullptr ? cached : nullptr;
    }
    int width = 0;
    int height = 0;
    SDL_Texture* texture = Render(key, width, height);
    // The cache owns the texture from here on. The returned pointer leads into the cache, which
    // may evict the entry in a later frame, so fetch it again each frame.
    const CachedTexture* entry = blocks.Insert(key, texture, width, height);
    return entry->texture != nullptr ? entry : nullptr;
}

namespace {

// The width one font run takes: its segments side by side, each at its scale.
int SegmentsWidth(const std::vector<FontLibrary::Segment>& segments) {
    int width = 0;
    for (const FontLibrary::Segment& segment : segments) {
        int w = 0;
        if (segment.font != nullptr && !segment.text.empty()) {
            // Shape comes before each size or render call on a segment, here and in DrawSegments;
            // keep the pairs together.
            FontLibrary::Shape(segment);
            TTF_SizeUTF8(segment.font, segment.text.c_str(), &w, nullptr);
        }
        // Rounded segment by segment, as DrawSegments advances. Widths 11 and 13 at scale 0.5 give
        // 6 + 7 = 13, where rounding the sum would give 12 and put the next piece a pixel off.
        width += static_cast<int>(std::lround(w * segment.scale));
    }
    return width;
}

// Draws the segments into block from (x, top), each on the line's baseline at ascent below top;
// placed by the metrics of `placing` (the same text without an outline), segment for segment.
void DrawSegments(SDL_Surface* block, const std::vector<FontLibrary::Segment>& segments,
                  const std::vector<FontLibrary::Segment>& placing, int x, int top, int ascent, SDL_Color color,
                  SDL_BlendMode blend) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const FontLibrary::Segment& segment = segments[i];
        TTF_Font* placed = i < placing.size() ? placing[i].font : segment.font;
        FontLibrary::Shape(segment);
        SDL_Surface* drawn = RenderPiece(segment.font, segment.text, color);
        if (drawn == nullptr) {
            continue;
        }
        int w = static_cast<int>(std::lround(drawn->w * segment.scale));
        int h = static_cast<int>(std::lround(drawn->h * segment.scale));
        // Moves the segment down until its own scaled ascent ends on the line's baseline. With a
        // line ascent of 30 and a font ascent of 40 at scale 0.5, it starts 10 pixels below top.
        int baseline = ascent - static_cast<int>(std::lround(TTF_FontAscent(placed) * segment.scale));
        SDL_Rect at{x, top + baseline, w, h};
        if (segment.scale < 1.0) {
            // Smoothly down to the line's size, then over the block like any other piece.
            SDL_Surface* smaller = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
            // The linear stretch needs both surfaces in the same 32-bit format, so the rendered
            // text is converted to match `smaller`.
            SDL_Surface* source = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
            if (smaller != nullptr && source != nullptr && SDL_SoftStretchLinear(source, nullptr, smaller, nullptr) == 0) {
                SDL_SetSurfaceBlendMode(smaller, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(smaller, nullptr, block, &at);
            }
            // SDL_FreeSurface ignores null, so these calls also cover the case where one of the
            // two surfaces could not be made.
            SDL_FreeSurface(source);
            SDL_FreeSurface(smaller);
        } else {
            SDL_SetSurfaceBlendMode(drawn, blend);
            SDL_BlitSurface(drawn, nullptr, block, &at);
        }
        int advance = 0;
        // The advance comes from the font without an outline, not from the drawn surface, which an
        // outline makes wider. This keeps the outline and the fill in step across several
        // segments.
        FontLibrary::Shape(i < placing.size() ? placing[i] : segment);
        TTF_SizeUTF8(placed, segment.text.c_str(), &advance, nullptr);
        x += static_cast<int>(std::lround(advance * segment.scale));
        SDL_FreeSurface(drawn);
    }
}

}  // namespace

SDL_Texture* TextCache::Render(const TextKey& key, int& width, int& height) {
    bool outlined = key.outline[3] > 0;
    // Titles, buttons and counters wear an outline; they are drawn in the display face.
    FontRole role = outlined ? FontRole::Display : FontRole::Body;
    // Fit calls this for each size it tries. The inner function captures the size and role by
    // value because it is used after this call has returned. Line distances come from the regular
    // font, also for lines with bold pieces; without that font they stay 0 and the check after Fit
    // gives up.
    TextLayout::FaceAt faceAt = [this, outlined, role](int pixelSize) {
        TextLayout::Face face;
        face.measure = [this, pixelSize, role](const std::string& text, bool bold) {
            return SegmentsWidth(fonts.Segments(text, role, bold, pixelSize));
        };
        if (TTF_Font* regular = fonts.Get(role, false, pixelSize)) {
            face.lineSkip = TTF_FontLineSkip(regular);
            face.lineHeight = TTF_FontHeight(regular);
        }
        face.margin = outlined ? OutlineWidth(pixelSize) : 0;
        return face;
    };
    TextLayout::Fitted fitted = TextLayout::Fit(RichText::Parse(key.markup), key.wrapWidth, key.frameHeight, key.pixelSize,
                                                SmallestSize(key.pixelSize), faceAt);
    const std::vector<TextLine>& lines = fitted.lines;
    // Fit may have chosen a smaller size than the key asks for, so everything below uses this one.
    // A 40 pixel title fitted at 30 gets an outline of 2 pixels, not 3.
    int pixelSize = fitted.pixelSize;
    int outline = outlined ? OutlineWidth(pixelSize) : 0;
    TTF_Font* regular = fonts.Get(role, false, pixelSize);
    if (lines.empty() || regular == nullptr) {
        return nullptr;
    }
    int lineSkip = TTF_FontLineSkip(regular);
    int ascent = TTF_FontAscent(regular);
    int widest = 0;
    for (const TextLine& line : lines) {
        widest = std::max(widest, line.width);
    }
    width = widest + 2 * outline;
    // The same sum as BlockHeight in the layout, so the surface has the height that Fit checked.
    // Three lines with a skip of 24, a height of 22 and an outline of 2 take 48 + 22 + 4 = 74
    // pixels.
    height = lineSkip * (static_cast<int>(lines.size()) - 1) + TTF_FontHeight(regular) + 2 * outline;
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (block == nullptr) {
        return nullptr;
    }
    // Clear in the outline's colour, so that the soft outer edge of the outline blends toward it.
    SDL_Color outlineColor{key.outline[0], key.outline[1], key.outline[2], key.outline[3]};
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, outlineColor.r, outlineColor.g, outlineColor.b, 0));
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const TextLine& line = lines[row];
        // Alignment -1, 0 or 1 becomes a factor of 0, 1 or 2 halves of the free room. A 60 pixel
        // line in a 100 pixel block starts at 0, 20 or 40.
        int left = (widest - line.width) * (key.lineAlignment + 1) / 2;
        int top = static_cast<int>(row) * lineSkip;
        for (const LinePiece& piece : line.pieces) {
            SDL_Color color = ToSdl(key.color);
            // A colour from the markup replaces the label's colour, alpha included.
            if (piece.run.color) {
                auto bytes = piece.run.color->ToBytes();
                color = {bytes[0], bytes[1], bytes[2], bytes[3]};
            }
            std::vector<FontLibrary::Segment> fill = fonts.Segments(piece.run.text, role, piece.run.bold, pixelSize);
            // The outline goes down first. Its glyphs reach `outline` pixels further on every
            // side, so the fill is shifted right and down by that much to sit in the middle.
            if (outlined) {
                DrawSegments(block, fonts.Segments(piece.run.text, role, piece.run.bold, pixelSize, outline), fill,
                             left + piece.x, top, ascent, outlineColor, SDL_BLENDMODE_BLEND);
            }
            // Over an outline the fill has to blend. Without one, its pixels are copied with their
            // alpha, as blending would mix the soft edges with the colour the block was cleared
            // to.
            DrawSegments(block, fill, fill, left + piece.x + outline, top + outline, ascent, color,
                         outlined ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, block);
    // The texture has its own copy of the pixels, so the surface is freed whether or not the
    // upload worked.
    SDL_FreeSurface(block);
    if (texture == nullptr) {
        Log::Get().warn("A label could not become a texture: {0}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}
