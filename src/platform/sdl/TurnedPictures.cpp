/*
 * Draws a textured quad by copying a picture of it rasterised earlier, and returns false when the
 * caller has to fill it. Draw reduces the quad to whole-pixel corners and a key; the first sight
 * of a key is noted in seen, and the second has Fill render it into a target texture that goes to
 * the cache. Tint and position stay out of the key, so one picture serves a pose in different
 * colours and places. BeginFrame belongs before the frame's draws, as it gives the cache its frame
 * number.
 */
#include "platform/sdl/TurnedPictures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/sdl/QuadPainter.h"

namespace {

// Far outside any output; keeps the conversion to whole pixels defined.
constexpr float kFar = 1.0e6f;

}  // namespace

TurnedPictures::TurnedPictures(SDL_Renderer* renderer, std::size_t budgetBytes)
    : renderer(renderer), pictures(budgetBytes) {
    SDL_RendererInfo info{};
    // Fill draws into a texture, so a software renderer without target textures is left out too;
    // with on false, Draw returns before it touches anything.
    on = renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
         std::strcmp(info.name, "software") == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
}

void TurnedPictures::BeginFrame() {
    pictures.BeginFrame(++frame);
}

bool TurnedPictures::Draw(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint) {
    if (!on || texture.texture == nullptr) {
        return false;
    }
    const Vec2 corners[4] = {quad.topLeft, quad.topRight, quad.bottomRight, quad.bottomLeft};
    int x[4];
    int y[4];
    for (int i = 0; i < 4; ++i) {
        // Written as a negated "less than" so that NaN, which fails the comparison, is turned away
        // together with infinities and far values.
        if (!(std::abs(corners[i].x) < kFar) || !(std::abs(corners[i].y) < kFar)) {
            return false;
        }
        // Cut towards zero, as the renderer places a triangle's corners.
        x[i] = static_cast<int>(corners[i].x);
        y[i] = static_cast<int>(corners[i].y);
    }
    int left = *std::min_element(x, x + 4);
    int top = *std::min_element(y, y + 4);
    // Corners are pixel positions and both ends count: x from 10 to 14 gives a width of 5, and a
    // flat quad still gets 1.
    int width = *std::max_element(x, x + 4) - left + 1;
    int height = *std::max_element(y, y + 4) - top + 1;
    // Widened before multiplying, since sides of up to about 2,000,000 pixels would overflow int.
    // At 4 bytes a pixel, 256 x 256 just fits the limit.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u > kLargestBytes) {
        return false;
    }
    Key key{static_cast<std::int64_t>(texture.serial), std::bit_cast<std::uint32_t>(uv.u0),
            std::bit_cast<std::uint32_t>(uv.v0), std::bit_cast<std::uint32_t>(uv.u1), std::bit_cast<std::uint32_t>(uv.v1)};
    // The serial and uv fill slots 0 to 4, so the corners take 5 to 12. A corner at x 103 with
    // left 100 is stored as 3, the same as when the pose is drawn elsewhere.
    for (int i = 0; i < 4; ++i) {
        x[i] -= left;
        y[i] -= top;
        key[5 + 2 * i] = x[i];
        key[6 + 2 * i] = y[i];
    }
    const CachedTexture* picture = pictures.Find(key);
    if (picture == nullptr) {
        if (seen.size() >= kMostSeen) {
            seen.clear();
        }
        if (seen.insert(key).second) {
            return false;
        }
        // The key moves from seen to the cache; should the picture be dropped there, the pose has
        // to be drawn twice again before it is kept.
        seen.erase(key);
        // A picture that could not be made is remembered as such, and filled by the caller each time.
        picture = pictures.Insert(key, Fill(texture, uv, x, y, width, height), width, height);
    }
    if (picture->texture == nullptr) {
        return false;
    }
    // Tint is state of the texture, so it is set before the copy each time; the last copy may have
    // used another.
    SDL_SetTextureColorMod(picture->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(picture->texture, tint.a);
    SDL_Rect target{left, top, width, height};
    SDL_RenderCopy(renderer, picture->texture, nullptr, &target);
    return true;
}

SDL_Texture* TurnedPictures::Fill(const CachedTexture& texture, const UvRect& uv, const int (&x)[4],
                                  const int (&y)[4], int width, int height) {
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (picture == nullptr) {
        return nullptr;
    }
    // Target and clip are read before the switch. The enabled flag is needed as well, because a
    // disabled clip and an empty one both read as an empty rectangle.
    SDL_Texture* below = SDL_GetRenderTarget(renderer);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer, &clip);
    bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (SDL_SetRenderTarget(renderer, picture) != 0) {
        SDL_DestroyTexture(picture);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    // The texels as they are, their alpha too: the tint and the blending come with the copy.
    SDL_SetTextureColorMod(texture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.texture, 255);
    // Blending here would apply alpha twice: a colour of 200 at half alpha would become 100 now
    // and 50 in the copy.
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_NONE);
    const SDL_Color white{255, 255, 255, 255};
    const SDL_FPoint at[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = {{static_cast<float>(x[i]), static_cast<float>(y[i])}, white, at[i]};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    int filled = SDL_RenderGeometry(renderer, texture.texture, vertices, 4, indices, 6);
    // Put back before the result is looked at, so that a failed fill also leaves the former target
    // and clip in place.
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer, below);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    if (filled != 0) {
        SDL_DestroyTexture(picture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    return picture;
}
