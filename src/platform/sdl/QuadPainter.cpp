#include "platform/sdl/QuadPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float kEpsilon = 0.01f;

bool Upright(const PixelQuad& q) {
    return std::abs(q.topLeft.y - q.topRight.y) < kEpsilon && std::abs(q.bottomLeft.y - q.bottomRight.y) < kEpsilon &&
           std::abs(q.topLeft.x - q.bottomLeft.x) < kEpsilon && std::abs(q.topRight.x - q.bottomRight.x) < kEpsilon;
}

// The point at (u, v) of the quad, reading it as the parallelogram an affine map makes.
Vec2 At(const PixelQuad& q, float u, float v) {
    return {q.topLeft.x + u * (q.topRight.x - q.topLeft.x) + v * (q.bottomLeft.x - q.topLeft.x),
            q.topLeft.y + u * (q.topRight.y - q.topLeft.y) + v * (q.bottomLeft.y - q.topLeft.y)};
}

SDL_Vertex Vertex(const PixelQuad& q, float u, float v, SDL_Color color) {
    Vec2 p = At(q, u, v);
    return {{p.x, p.y}, color, {u, v}};
}

}  // namespace

bool QuadPainter::Visible(const PixelQuad& q, int windowWidth, int windowHeight) {
    float left = std::min({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x});
    float right = std::max({q.topLeft.x, q.topRight.x, q.bottomRight.x, q.bottomLeft.x});
    float top = std::min({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y});
    float bottom = std::max({q.topLeft.y, q.topRight.y, q.bottomRight.y, q.bottomLeft.y});
    return right > 0.0f && bottom > 0.0f && left < windowWidth && top < windowHeight && right - left > 0.0f &&
           bottom - top > 0.0f;
}

void QuadPainter::DrawNow(const CachedTexture& texture, const PixelQuad& q, const UvRect& uv, SDL_Color tint) {
    if (tint.a == 0) {
        return;
    }
    if (Upright(q)) {
        SDL_SetTextureColorMod(texture.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture.texture, tint.a);
        bool solid = texture.opaque && tint.a == 255;
        SDL_SetTextureBlendMode(texture.texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_Rect source{static_cast<int>(std::lround(uv.u0 * texture.width)), static_cast<int>(std::lround(uv.v0 * texture.height)),
                        std::max(1, static_cast<int>(std::lround((uv.u1 - uv.u0) * texture.width))),
                        std::max(1, static_cast<int>(std::lround((uv.v1 - uv.v0) * texture.height)))};
        float left = std::min(q.topLeft.x, q.topRight.x);
        float top = std::min(q.topLeft.y, q.bottomLeft.y);
        SDL_FRect target{left, top, std::abs(q.topRight.x - q.topLeft.x), std::abs(q.bottomLeft.y - q.topLeft.y)};
        int flip = SDL_FLIP_NONE;
        if (q.topRight.x < q.topLeft.x) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        if (q.bottomLeft.y < q.topLeft.y) {
            flip |= SDL_FLIP_VERTICAL;
        }
        SDL_RenderCopyExF(renderer, texture.texture, &source, &target, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    SDL_SetTextureColorMod(texture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.texture, 255);
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    SDL_Vertex vertices[4] = {
        {{q.topLeft.x, q.topLeft.y}, tint, {uv.u0, uv.v0}},
        {{q.topRight.x, q.topRight.y}, tint, {uv.u1, uv.v0}},
        {{q.bottomRight.x, q.bottomRight.y}, tint, {uv.u1, uv.v1}},
        {{q.bottomLeft.x, q.bottomLeft.y}, tint, {uv.u0, uv.v1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture.texture, vertices, 4, indices, 6);
}

void QuadPainter::FillNow(const PixelQuad& q, SDL_Color color) {
    if (color.a == 0) {
        return;
    }
    if (Upright(q)) {
        SDL_FRect target{std::min(q.topLeft.x, q.topRight.x), std::min(q.topLeft.y, q.bottomLeft.y),
                         std::abs(q.topRight.x - q.topLeft.x), std::abs(q.bottomLeft.y - q.topLeft.y)};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer, &target);
        return;
    }
    SDL_Vertex vertices[4] = {Vertex(q, 0, 0, color), Vertex(q, 1, 0, color), Vertex(q, 1, 1, color), Vertex(q, 0, 1, color)};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, vertices, 4, indices, 6);
}

void QuadPainter::RadialNow(const CachedTexture* texture, const PixelQuad& q, float amount, SDL_Color tint) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || tint.a == 0) {
        return;
    }
    // Angles from twelve o'clock, clockwise: even steps plus the four corners, so none is cut off.
    constexpr int kSteps = 64;
    const float end = amount * 2.0f * std::numbers::pi_v<float>;
    std::vector<float> angles;
    for (int i = 0; i <= kSteps; ++i) {
        angles.push_back(std::min(end, i * 2.0f * std::numbers::pi_v<float> / kSteps));
    }
    for (float corner : {0.25f, 0.75f, 1.25f, 1.75f}) {
        if (corner * std::numbers::pi_v<float> < end) {
            angles.push_back(corner * std::numbers::pi_v<float>);
        }
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    std::vector<SDL_Vertex> vertices{Vertex(q, 0.5f, 0.5f, tint)};
    for (float angle : angles) {
        float dx = std::sin(angle);
        float dy = -std::cos(angle);
        float reach = 0.5f / std::max(std::abs(dx), std::abs(dy));
        vertices.push_back(Vertex(q, 0.5f + dx * reach, 0.5f + dy * reach, tint));
    }
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_Texture* picture = texture ? texture->texture : nullptr;
    if (picture != nullptr) {
        SDL_SetTextureColorMod(picture, 255, 255, 255);
        SDL_SetTextureAlphaMod(picture, 255);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer, picture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void QuadPainter::Begin() {
    recorded.clear();
    recording = true;
}

void QuadPainter::Draw(const CachedTexture& texture, const PixelQuad& quad, const UvRect& uv, SDL_Color tint) {
    Command command{Command::Kind::Draw, &texture, texture.serial, quad, uv, tint};
    recording ? recorded.push_back(command) : Run(command);
}

void QuadPainter::Fill(const PixelQuad& quad, SDL_Color color) {
    Command command{Command::Kind::Fill, nullptr, 0, quad, {}, color};
    recording ? recorded.push_back(command) : Run(command);
}

void QuadPainter::Radial(const CachedTexture* texture, const PixelQuad& quad, float amount, SDL_Color tint) {
    Command command{Command::Kind::Radial, texture, texture ? texture->serial : 0, quad, {}, tint, amount};
    recording ? recorded.push_back(command) : Run(command);
}

void QuadPainter::Clip(const SDL_Rect* rect) {
    Command command{Command::Kind::Clip};
    command.clipped = rect != nullptr;
    if (rect != nullptr) {
        command.clip = *rect;
    }
    recording ? recorded.push_back(command) : Run(command);
}

bool QuadPainter::Same(const Command& a, const Command& b) {
    auto near = [](Vec2 p, Vec2 q) { return std::lround(p.x) == std::lround(q.x) && std::lround(p.y) == std::lround(q.y); };
    auto sameColor = [](SDL_Color c, SDL_Color d) { return c.r == d.r && c.g == d.g && c.b == d.b && c.a == d.a; };
    return a.kind == b.kind && a.serial == b.serial && a.texture == b.texture && near(a.quad.topLeft, b.quad.topLeft) &&
           near(a.quad.topRight, b.quad.topRight) && near(a.quad.bottomRight, b.quad.bottomRight) &&
           near(a.quad.bottomLeft, b.quad.bottomLeft) && a.uv.u0 == b.uv.u0 && a.uv.v0 == b.uv.v0 &&
           a.uv.u1 == b.uv.u1 && a.uv.v1 == b.uv.v1 && sameColor(a.color, b.color) && a.amount == b.amount &&
           a.clipped == b.clipped && a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.w == b.clip.w &&
           a.clip.h == b.clip.h;
}

bool QuadPainter::SameAsLast() const {
    return recorded.size() == submitted.size() && std::equal(recorded.begin(), recorded.end(), submitted.begin(), Same);
}

void QuadPainter::Submit() {
    recording = false;
    for (const Command& command : recorded) {
        Run(command);
    }
    submitted.swap(recorded);
    recorded.clear();
}

void QuadPainter::Run(const Command& command) {
    switch (command.kind) {
        case Command::Kind::Draw: DrawNow(*command.texture, command.quad, command.uv, command.color); break;
        case Command::Kind::Fill: FillNow(command.quad, command.color); break;
        case Command::Kind::Radial: RadialNow(command.texture, command.quad, command.amount, command.color); break;
        case Command::Kind::Clip: SDL_RenderSetClipRect(renderer, command.clipped ? &command.clip : nullptr); break;
    }
}
