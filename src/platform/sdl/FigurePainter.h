#pragma once

#include <string>
#include <unordered_map>

#include <SDL.h>

class Animator;
class CanvasGeometry;
class FigureLibrary;
class FigureRig;
class Node;
class QuadPainter;
struct RigPart;
class SvgCache;
struct Affine2D;

// Draws animated figures: the rig's pose at the animator's time, each part's SVG placed by its
// part transform. The figure stands on the bottom centre of its node's rectangle, scaled from the
// rig's box to the node's size, and turns with the node's facing.
class FigurePainter {
public:
    FigurePainter(const FigureLibrary* library, SvgCache& art, QuadPainter& painter)
        : library(library), art(art), painter(painter) {}

    // The figure a node with an Animator shows: the rig its Image's sprite names ("figures/weasel"
    // or "weasel"), else the one its node's name names (as written, then in lower case); nullptr
    // when none is loaded.
    const FigureRig* RigFor(const Node& node) const;
    void Draw(const FigureRig& rig, const Animator& animator, const Node& node, const Affine2D& world,
              const CanvasGeometry& geometry, SDL_Color tint);

private:
    // The art name of a part, made once: figures are drawn every frame.
    const std::string& ArtNameOf(const FigureRig& rig, const RigPart& part);

    const FigureLibrary* library;
    SvgCache& art;
    QuadPainter& painter;
    std::unordered_map<const RigPart*, std::string> artNames;
};
