#include "platform/sdl/TextCache.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/sdl/RichText.h"
#include "platform/sdl/TextLayout.h"

namespace {

SDL_Color ToSdl(const std::array<std::uint8_t, 3>& rgb, std::uint8_t alpha = 255) {
    return {rgb[0], rgb[1], rgb[2], alpha};
}

SDL_Surface* RenderPiece(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (font == nullptr || text.empty()) {
        return nullptr;
    }
    return TTF_RenderUTF8_Blended(font, text.c_str(), color);
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts, std::size_t budgetBytes)
    : renderer(renderer), fonts(fonts), blocks(budgetBytes) {}

int TextCache::OutlineWidth(int pixelSize) {
    return std::max(1, static_cast<int>(std::lround(pixelSize * 0.07)));
}

const CachedTexture* TextCache::Get(const TextKey& key) {
    if (key.markup.empty() || key.pixelSize <= 0) {
        return nullptr;
    }
    if (const CachedTexture* cached = blocks.Find(key)) {
        return cached->texture != nullptr ? cached : nullptr;
    }
    int width = 0;
    int height = 0;
    SDL_Texture* texture = Render(key, width, height);
    const CachedTexture* entry = blocks.Insert(key, texture, width, height);
    return entry->texture != nullptr ? entry : nullptr;
}

SDL_Texture* TextCache::Render(const TextKey& key, int& width, int& height) {
    bool outlined = key.outline[3] > 0;
    int outline = outlined ? OutlineWidth(key.pixelSize) : 0;
    TextLayout::Measure measure = [this, &key](const std::string& text, bool bold) {
        int w = 0;
        TTF_Font* font = fonts.Get(bold, key.pixelSize);
        if (font != nullptr && !text.empty()) {
            TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
        }
        return w;
    };
    int wrap = key.wrapWidth > 0 ? std::max(1, key.wrapWidth - 2 * outline) : 0;
    std::vector<TextLine> lines = TextLayout::Lay(RichText::Parse(key.markup), wrap, measure);
    TTF_Font* regular = fonts.Get(false, key.pixelSize);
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
        int left = (widest - line.width) * (key.lineAlignment + 1) / 2;
        int top = static_cast<int>(row) * lineSkip;
        for (const LinePiece& piece : line.pieces) {
            TTF_Font* face = fonts.Get(piece.run.bold, key.pixelSize);
            int baseline = face ? ascent - TTF_FontAscent(face) : 0;
            SDL_Color color = ToSdl(key.color);
            if (piece.run.color) {
                auto bytes = piece.run.color->ToBytes();
                color = {bytes[0], bytes[1], bytes[2], bytes[3]};
            }
            if (outlined) {
                if (SDL_Surface* edge = RenderPiece(fonts.Get(piece.run.bold, key.pixelSize, outline), piece.run.text, outlineColor)) {
                    SDL_Rect at{left + piece.x, top + baseline, edge->w, edge->h};
                    SDL_SetSurfaceBlendMode(edge, SDL_BLENDMODE_BLEND);
                    SDL_BlitSurface(edge, nullptr, block, &at);
                    SDL_FreeSurface(edge);
                }
            }
            if (SDL_Surface* fill = RenderPiece(fonts.Get(piece.run.bold, key.pixelSize), piece.run.text, color)) {
                SDL_Rect at{left + piece.x + outline, top + baseline + outline, fill->w, fill->h};
                SDL_SetSurfaceBlendMode(fill, outlined ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_BlitSurface(fill, nullptr, block, &at);
                SDL_FreeSurface(fill);
            }
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, block);
    SDL_FreeSurface(block);
    if (texture == nullptr) {
        Log::Get().warn("A label could not become a texture: {0}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}
