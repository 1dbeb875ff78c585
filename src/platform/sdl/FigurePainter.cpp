/*
 * Finds the rig for a node and draws its pose part by part as textured quads. Draw samples the
 * pose, builds one transform from rig space to the world, extends it for each part, converts the
 * corners to window pixels, and gets the texture from art under a name cached in artNames. That
 * cache is keyed by the part's address, so rigs must stay in place in memory while the painter is
 * used.
 */
#include "platform/sdl/FigurePainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/art/FigureLibrary.h"
#include "platform/engine/Affine2D.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/sdl/CanvasGeometry.h"
#include "platform/sdl/QuadPainter.h"
#include "platform/sdl/SvgCache.h"

namespace {

// The folder of the figures under the art folder, as sprites name it.
constexpr const char* kFigureFolder = "figures/";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ArtName(const FigureRig& rig, const RigPart& part) {
    // "head.svg" in the rig "weasel" becomes "figures/weasel/head".
    std::string file = part.file;
    if (file.size() > 4 && file.ends_with(".svg")) {
        file.resize(file.size() - 4);
    }
    return kFigureFolder + rig.Name() + "/" + file;
}

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

}  // namespace

const FigureRig* FigurePainter::RigFor(const Node& node) const {
    if (library == nullptr) {
        return nullptr;
    }
    if (const auto* image = node.GetComponent<Image>(); image && !image->sprite.empty()) {
        std::string figure = image->sprite;
        if (figure.starts_with(kFigureFolder)) {
            figure.erase(0, std::string_view(kFigureFolder).size());
        }
        if (const FigureRig* rig = library->Find(figure)) {
            return rig;
        }
    }
    if (const FigureRig* rig = library->Find(node.name())) {
        return rig;
    }
    return library->Find(Lower(node.name()));
}

const std::string& FigurePainter::ArtNameOf(const FigureRig& rig, const RigPart& part) {
    auto found = artNames.find(&part);
    if (found == artNames.end()) {
        // The returned reference stays valid as the map grows, because unordered_map does not move
        // its elements.
        found = artNames.emplace(&part, ArtName(rig, part)).first;
    }
    return found->second;
}

void FigurePainter::Draw(const FigureRig& rig, const Animator& animator, const Node& node, const Affine2D& world,
                         const CanvasGeometry& geometry, SDL_Color tint) {
    // An animator that is not playing shows the first moment of the rig's fallback animation.
    const std::string& animation = animator.isPlaying() ? animator.animationName() : rig.FallbackAnimation();
    Pose pose = rig.Sample(animation, animator.isPlaying() ? animator.time() : 0.0);

    CanvasRect rect = CanvasRect::OfNode(node);
    // A rig box without size counts as 1, which avoids a division by zero, and a node without size
    // leaves the figure unscaled.
    double boxWidth = rig.Size()[0] > 0.0 ? rig.Size()[0] : 1.0;
    double boxHeight = rig.Size()[1] > 0.0 ? rig.Size()[1] : 1.0;
    double scaleX = rect.width > 0.0f ? rect.width / boxWidth : 1.0;
    double scaleY = rect.height > 0.0f ? rect.height / boxHeight : 1.0;
    // Rig space has y down with the origin on the feet; the node's space has y up.
    Affine2D figure = world.Then(Affine2D::Translation(rect.left + rect.width / 2.0, rect.bottom))
                          .Then(Affine2D::Scaling(scaleX, -scaleY));
    double pixels = geometry.scale();

    for (const PartTransform& place : pose.parts) {
        if (!place.visible || place.alpha <= 0.0 || place.part == nullptr) {
            continue;
        }
        const RigPart& part = *place.part;
        // The last step added acts first on a point: the pivot moves to the origin, the part is
        // scaled and turned about it, then placed in the rig. In a figure scaled by 2, a rig point
        // 100 above the feet (y = -100) lands 200 above the bottom of the node's rectangle.
        Affine2D toPart = figure.Then(Affine2D::Translation(place.x, place.y))
                              .Then(Affine2D::Rotation(place.rotation))
                              .Then(Affine2D::Scaling(place.scaleX, place.scaleY))
                              .Then(Affine2D::Translation(-part.pivot[0], -part.pivot[1]));
        double width = part.size[0];
        double height = part.size[1];
        PixelQuad quad{geometry.ToPixels(toPart.Apply({0.0f, 0.0f})),
                       geometry.ToPixels(toPart.Apply({static_cast<float>(width), 0.0f})),
                       geometry.ToPixels(toPart.Apply({static_cast<float>(width), static_cast<float>(height)})),
                       geometry.ToPixels(toPart.Apply({0.0f, static_cast<float>(height)}))};
        // Tested before the texture is asked for, so a part off the window costs no rasterising.
        if (!QuadPainter::Visible(quad, geometry.pixelWidth(), geometry.pixelHeight())) {
            continue;
        }
        // Rasterised at the rest size, so that breathing and squashing do not redraw the SVG.
        int restWidth = static_cast<int>(std::ceil(width * Length(figure.a, figure.b) * pixels));
        // Rounded up: 41 units in a figure scaled by 2, at 0.5625 pixels per unit, make 46.125 and
        // ask for 47 pixels.
        int restHeight = static_cast<int>(std::ceil(height * Length(figure.c, figure.d) * pixels));
        const CachedTexture* texture = art.Get(ArtNameOf(rig, part), restWidth, restHeight);
        if (texture == nullptr) {
            continue;
        }
        SDL_Color shade = tint;
        // Tint and part alpha multiply: 200 at 0.5 gives 100. The clamp keeps the product within a
        // byte.
        shade.a = static_cast<Uint8>(std::lround(tint.a * std::clamp(place.alpha, 0.0, 1.0)));
        painter.Draw(*texture, quad, UvRect{}, shade);
    }
}
