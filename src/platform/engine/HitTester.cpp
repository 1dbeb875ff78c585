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

// Walks in drawing order and keeps the last match, which is the one drawn on top; subtrees that
// hold nothing the visit looks for are passed over, and only nodes that take input themselves are
// visited.
template <class Visit>
void Walk(Node& node, Vec2 canvasPoint, Visit& visit, bool (Node::*holding)() const) {
    if (!node.activeSelf() || node.isDestroying()) {
        return;
    }
    if (node.takesInput()) {
        const Holding holds(node, canvasPoint);
        visit(node, holds);
        if (node.hasScrollArea() && !holds()) {
            return;
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        if (Node& child = *node.GetChild(i); (child.*holding)()) {
            Walk(child, canvasPoint, visit, holding);
        }
    }
}

}  // namespace

TapTarget HitTester::FindTapTarget(const Node& root, Vec2 canvasPoint) {
    TapTarget found;
    auto visit = [&found](Node& node, const Holding& holds) {
        if (TapTarget target = PressableOn(node); target && holds()) {
            found = target;
        }
    };
    Walk(const_cast<Node&>(root), canvasPoint, visit, &Node::holdsInput);
    return found;
}

ScrollArea* HitTester::FindScrollArea(const Node& root, Vec2 canvasPoint) {
    ScrollArea* found = nullptr;
    auto visit = [&found](Node& node, const Holding& holds) {
        if (node.hasScrollArea() && holds()) {
            found = node.GetComponent<ScrollArea>();
        }
    };
    Walk(const_cast<Node&>(root), canvasPoint, visit, &Node::holdsScrollArea);
    return found;
}

HitTester::Under HitTester::FindBoth(const Node& root, Vec2 canvasPoint) {
    Under found;
    auto visit = [&found](Node& node, const Holding& holds) {
        if (TapTarget target = PressableOn(node); target && holds()) {
            found.target = target;
        }
        if (node.hasScrollArea() && holds()) {
            found.area = node.GetComponent<ScrollArea>();
        }
    };
    Walk(const_cast<Node&>(root), canvasPoint, visit, &Node::holdsInput);
    return found;
}

Vec2 HitTester::CentreOf(const Node& node) {
    CanvasRect rect = CanvasRect::OfNode(node);
    return node.TransformPoint({rect.left + rect.width / 2.0f, rect.bottom + rect.height / 2.0f});
}
