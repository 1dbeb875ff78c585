#include "platform/engine/HitTester.h"

#include "platform/engine/Affine2D.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Toggle.h"

namespace {

// A node collapsed to a line or a dot holds no point.
bool Holds(const Node& node, const Affine2D& world, Vec2 canvasPoint) {
    std::optional<Vec2> local = world.Invert(canvasPoint);
    return local && CanvasRect::OfNode(node).Contains(*local);
}

TapTarget PressableOn(Node& node) {
    if (auto* button = node.GetComponent<Button>(); button && button->interactable) {
        return {&node, button, nullptr, nullptr};
    }
    if (auto* toggle = node.GetComponent<Toggle>(); toggle && toggle->interactable) {
        return {&node, nullptr, toggle, nullptr};
    }
    if (auto* field = node.GetComponent<InputField>(); field && field->interactable) {
        return {&node, nullptr, nullptr, field};
    }
    return {};
}

// Whether a node holds the point, worked out only when asked: most nodes have nothing to press.
class Holding {
public:
    Holding(const Node& node, Vec2 canvasPoint) : node(node), canvasPoint(canvasPoint) {}
    bool operator()() const {
        if (!known) {
            holds = Holds(node, node.WorldTransform(), canvasPoint);
            known = true;
        }
        return holds;
    }

private:
    const Node& node;
    Vec2 canvasPoint;
    mutable bool known = false;
    mutable bool holds = false;
};

// What a walk still looks for: the topmost target, the topmost scroll area, or both.
struct Search {
    bool wantsTarget = false;
    bool wantsArea = false;
    HitTester::Under found;

    bool done() const { return !wantsTarget && !wantsArea; }
    // The subtree may hold something still looked for.
    bool Enters(const Node& node) const {
        return (wantsTarget && node.holdsInput()) || (wantsArea && node.holdsScrollArea());
    }
    void Visit(Node& node, const Holding& holds) {
        if (wantsTarget) {
            if (TapTarget target = PressableOn(node); target && holds()) {
                found.target = target;
                wantsTarget = false;
            }
        }
        if (wantsArea && node.hasScrollArea() && holds()) {
            found.area = node.GetComponent<ScrollArea>();
            wantsArea = false;
        }
    }
};

// Walks against drawing order, the last drawn first (a node's children before the node, the last
// child first), so that the first match of each kind is the one drawn on top, and stops once the
// search has what it looks for. Subtrees that cannot hold what is still looked for are passed
// over, and a scroll area that does not hold the point hides its subtree.
void Walk(Node& node, Vec2 canvasPoint, Search& search) {
    if (!node.activeSelf() || node.isDestroying()) {
        return;
    }
    const Holding holds(node, canvasPoint);
    if (node.hasScrollArea() && !holds()) {
        return;
    }
    for (std::size_t i = node.childCount(); i-- > 0 && !search.done();) {
        if (Node& child = *node.GetChild(i); search.Enters(child)) {
            Walk(child, canvasPoint, search);
        }
    }
    if (node.takesInput() && !search.done()) {
        search.Visit(node, holds);
    }
}

HitTester::Under Find(const Node& root, Vec2 canvasPoint, bool target, bool area) {
    Search search;
    search.wantsTarget = target;
    search.wantsArea = area;
    Walk(const_cast<Node&>(root), canvasPoint, search);
    return search.found;
}

}  // namespace

TapTarget HitTester::FindTapTarget(const Node& root, Vec2 canvasPoint) {
    return Find(root, canvasPoint, true, false).target;
}

ScrollArea* HitTester::FindScrollArea(const Node& root, Vec2 canvasPoint) {
    return Find(root, canvasPoint, false, true).area;
}

HitTester::Under HitTester::FindBoth(const Node& root, Vec2 canvasPoint) {
    return Find(root, canvasPoint, true, true);
}

Vec2 HitTester::CentreOf(const Node& node) {
    CanvasRect rect = CanvasRect::OfNode(node);
    return node.TransformPoint({rect.left + rect.width / 2.0f, rect.bottom + rect.height / 2.0f});
}
