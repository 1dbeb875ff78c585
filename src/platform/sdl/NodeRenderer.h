#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/engine/Text.h"

#include "platform/sdl/FigurePainter.h"
#include "platform/sdl/QuadPainter.h"

class CanvasGeometry;
class FigureLibrary;
class InputField;
class Node;
class SvgCache;
class TextCache;
struct Affine2D;

// Draws a node tree the way the player sees it: depth first in sibling order, each node's image
// (or animated figure) and then its text, children over their parent. Inactive subtrees are
// skipped, a scroll area clips its children to its rectangle, and nothing leaves the canvas.
// A node with a GroupAlpha is drawn with everything under it as one picture, faded as a whole.
// A label fits its node's rectangle: it wraps to the width and shrinks (then ends in an
// ellipsis) when it is still too wide or too tall. An input field shows what was typed (or, fainter, its placeholder) in the style of its node's
// Text when it has one, with a caret while it has the focus.
class NodeRenderer {
public:
    // Draws with renderer from the caches; figures may be null (figures are then not drawn).
    NodeRenderer(SDL_Renderer* renderer, SvgCache& art, TextCache& texts, const FigureLibrary* figures);

    // Draws the tree under root into the geometry's viewport. pressed (may be null) is the node
    // held down: its picture shows its "_pressed" art when there is one, else a darker tint.
    // focused (may be null) is the input field being typed into.
    void Draw(const Node& root, const CanvasGeometry& geometry, const Node* pressed,
              const InputField* focused = nullptr);
    // Draw in two steps: Record works out the frame without drawing it and tells whether it
    // differs (to the pixel) from the last one submitted; Submit then draws it.
    bool Record(const Node& root, const CanvasGeometry& geometry, const Node* pressed,
                const InputField* focused = nullptr);
    void Submit();
    // Draws the recorded frame onto a target that still holds the last one submitted, only where
    // they differ, over the background colour there; false, with nothing drawn, when it differs too
    // widely: then clear and Submit.
    bool SubmitChanges(SDL_Color background);

    // How far (in pixels) anything moved since the frame recorded before the last Record, when
    // moving is all that happened; infinite when anything else changed.
    double Motion() const { return painter.Motion(); }
    // How far anything moved and how much any colour changed since the frame recorded before the
    // last Record, when nothing else changed (see QuadPainter::Changes).
    QuadPainter::Change Changes() const { return painter.Changes(); }

    // Pictures and labels drawn by the last Draw.
    int drawnCount() const { return drawn; }

private:
    void DrawNode(const Node& node, const Affine2D& parentWorld);
    void DrawImage(const Node& node, const Affine2D& world);
    void DrawText(const Node& node, const Affine2D& world);
    // What a node's label shows and how: its Text, or what its input field holds.
    struct Label {
        std::string text;
        Color color;
        Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
        float fontSize = 0.0f;
        TextAlignment alignment = TextAlignment::Center;
    };
    Label LabelOf(const Node& node) const;
    PixelQuad QuadOf(const Affine2D& world, float left, float bottom, float right, float top) const;
    void PushClip(const PixelQuad& quad);
    void PopClip();

    SDL_Renderer* renderer;
    SvgCache& art;
    TextCache& texts;
    QuadPainter painter;
    FigurePainter figures;
    const CanvasGeometry* geometry = nullptr;
    const Node* pressedNode = nullptr;
    const InputField* focusedField = nullptr;
    std::vector<SDL_Rect> clips;
    int drawn = 0;
};
