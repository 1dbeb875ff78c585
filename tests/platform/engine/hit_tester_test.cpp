/*
 * Checks which pressable node and which scroll area HitTester reports for a point on the canvas.
 * The fixture builds nodes in an empty scene and searches from its root, so drawing order,
 * transforms and active flags decide the answer. Hand-placed layouts come first, where the
 * expected node can be worked out from its rectangle. A random tree is then compared with a plain
 * recursive walk, and the parameterised test sends points out through Node and back through the
 * hit test, so that both must agree on the transforms.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Toggle.h"

namespace {

// A 200 x 100 button centred at a point of its parent.
Node* ButtonAt(Scene& scene, Node* parent, const char* name, Vec2 centre) {
    Node* node = scene.CreateNode(name, parent);
    node->SetLocalPosition(centre);
    // With the pivot left in the middle, a centre of (500, 500) gives x from 400 to 600 and y from
    // 450 to 550. Setting another pivot afterwards shifts this rectangle.
    node->SetSize({200.0f, 100.0f});
    node->AddComponent<Button>();
    return node;
}

class HitTesterTest : public testing::Test {
protected:
    Scene scene{"Hits"};
    Node& root = scene.root();

    Node* At(Vec2 point) { return HitTester::FindTapTarget(root, point).node; }
};

// Back covers x 400 to 600, Front 450 to 650, and Badge, placed relative to Back, 320 to 520. All
// three share y 450 to 550, so x alone decides which of them compete for a point at that height.
TEST_F(HitTesterTest, TheLaterSiblingAndTheChildAreOnTop) {
    Node* back = ButtonAt(scene, nullptr, "Back", {500.0f, 500.0f});
    Node* front = ButtonAt(scene, nullptr, "Front", {550.0f, 500.0f});
    Node* badge = ButtonAt(scene, back, "Badge", {-80.0f, 0.0f});

    EXPECT_EQ(At({530.0f, 500.0f}), front);   // both siblings cover it
    EXPECT_EQ(At({410.0f, 500.0f}), badge);   // over its parent
    EXPECT_EQ(At({401.0f, 545.0f}), badge);
    EXPECT_EQ(At({640.0f, 500.0f}), front);
    EXPECT_EQ(At({500.0f, 700.0f}), nullptr);
    // Drawing order decides, not creation order.
    front->SetAsFirstSibling();
    // Front now comes before Back under the root, so Back is drawn over it where they overlap.
    // Badge ends at 520 and does not reach this point.
    EXPECT_EQ(At({530.0f, 500.0f}), back);
}

// The hit test passes over subtrees with nothing to press; a button moved into, out of or
// between them, or one added to or removed from a node, is still found where it is.
TEST_F(HitTesterTest, AButtonIsFoundWhereverItsSubtreeMoves) {
    // The plain nodes keep their default placement, so moving the button's subtree between them
    // leaves it at (500, 500) and the same point can be asked again after each change.
    Node* plainA = scene.CreateNode("PlainA");
    Node* plainB = scene.CreateNode("PlainB");
    Node* deep = plainA->AddChild("Inner")->AddChild("Deep");
    Node* button = ButtonAt(scene, deep, "Button", {500.0f, 500.0f});
    const Vec2 over{500.0f, 500.0f};
    EXPECT_EQ(At(over), button);

    deep->SetParent(*plainB);
    EXPECT_EQ(At(over), button) << "moved under a parent that held nothing to press";
    plainB->GetChild(0)->SetParent(*plainA);
    EXPECT_EQ(At(over), button) << "moved back";
    // Destroy takes effect at the end of a frame, so the zero-length Frame that follows is what
    // really removes the button before the next lookup.
    button->GetComponent<Button>()->Destroy();
    scene.Frame(0.0);
    EXPECT_EQ(At(over), nullptr) << "its button removed";
    button->AddComponent<Button>();
    EXPECT_EQ(At(over), button) << "a button added again";
    Node* cover = ButtonAt(scene, plainB, "Cover", {500.0f, 500.0f});
    EXPECT_EQ(At(over), cover);
    cover->Destroy();
    scene.Frame(0.0);
    EXPECT_EQ(At(over), button) << "the covering node destroyed";

    Node* list = ButtonAt(scene, deep, "List", {500.0f, 500.0f});
    auto* area = list->AddComponent<ScrollArea>();
    EXPECT_EQ(HitTester::FindScrollArea(root, over), area);
    plainA->GetChild(0)->SetParent(*plainB);
    EXPECT_EQ(HitTester::FindScrollArea(root, over), area) << "its subtree moved";
    list->GetComponent<Button>()->Destroy();
    scene.Frame(0.0);
    EXPECT_EQ(HitTester::FindScrollArea(root, over), area) << "the button beside it removed";
    area->Destroy();
    scene.Frame(0.0);
    EXPECT_EQ(HitTester::FindScrollArea(root, over), nullptr) << "removed";
}

TEST_F(HitTesterTest, InactiveAndNonInteractableButtonsLetTheTapThrough) {
    // The buttons share one rectangle and Below is created first, so it is the lowest. Each of the
    // others would win if its reason for being skipped were ignored.
    Node* below = ButtonAt(scene, nullptr, "Below", {500.0f, 500.0f});
    Node* hidden = ButtonAt(scene, nullptr, "Hidden", {500.0f, 500.0f});
    Node* disabled = ButtonAt(scene, nullptr, "Disabled", {500.0f, 500.0f});
    Node* panel = scene.CreateNode("Panel");
    ButtonAt(scene, panel, "InClosedPanel", {500.0f, 500.0f});
    hidden->SetActive(false);
    disabled->GetComponent<Button>()->interactable = false;
    panel->SetActive(false);

    EXPECT_EQ(At({500.0f, 500.0f}), below);
}

TEST_F(HitTesterTest, TogglesAndInputFieldsAreTappableToo) {
    Node* toggleNode = scene.CreateNode("Toggle");
    toggleNode->SetLocalPosition({300.0f, 300.0f});
    toggleNode->SetSize({100.0f, 100.0f});
    auto* toggle = toggleNode->AddComponent<Toggle>();
    Node* fieldNode = scene.CreateNode("Field");
    fieldNode->SetLocalPosition({700.0f, 300.0f});
    fieldNode->SetSize({100.0f, 100.0f});
    auto* field = fieldNode->AddComponent<InputField>();

    EXPECT_EQ(HitTester::FindTapTarget(root, {300.0f, 300.0f}).toggle, toggle);
    EXPECT_EQ(HitTester::FindTapTarget(root, {700.0f, 300.0f}).field, field);
    field->interactable = false;
    EXPECT_FALSE(HitTester::FindTapTarget(root, {700.0f, 300.0f}));
}

TEST_F(HitTesterTest, FollowsPivotScaleRotationAndFacing) {
    Node* parent = scene.CreateNode("Parent");
    parent->SetLocalPosition({540.0f, 960.0f});
    parent->SetLocalScale(2.0f);
    Node* turned = ButtonAt(scene, parent, "Turned", {0.0f, 0.0f});
    turned->SetPivot({0.0f, 0.0f});
    turned->SetRotation(90.0f);
    // 200 x 100 from the pivot, turned a quarter counter-clockwise and doubled: x in [-200, 0], y in [0, 400].
    EXPECT_EQ(At({540.0f - 150.0f, 960.0f + 350.0f}), turned);
    // Without the turn, the doubled rectangle would reach from 0 to 400 and from 0 to 200 and hold
    // this point, so a hit here would mean the rotation was ignored.
    EXPECT_EQ(At({540.0f + 150.0f, 960.0f + 50.0f}), nullptr);

    turned->SetRotation(0.0f);
    turned->SetFlipped(true);
    // Mirrored about its pivot: x in [-400, 0], y in [0, 200].
    EXPECT_EQ(At({540.0f - 300.0f, 960.0f + 100.0f}), turned);
    EXPECT_EQ(At({540.0f + 300.0f, 960.0f + 100.0f}), nullptr);

    // A zero scale squeezes the subtree into a point and its map has no inverse. Even the place it
    // collapses to must give no hit.
    parent->SetLocalScale(0.0f);
    EXPECT_EQ(At({540.0f, 960.0f}), nullptr);
}

TEST_F(HitTesterTest, AScrollAreaHidesWhatLiesOutsideIt) {
    Node* view = scene.CreateNode("View");
    view->SetLocalPosition({540.0f, 960.0f});
    // The view spans y 760 to 1160 on the canvas. Inside is centred at 960 within it, while
    // Outside reaches from 1310 to 1410 and is clipped away.
    view->SetSize({1080.0f, 400.0f});
    auto* area = view->AddComponent<ScrollArea>();
    area->content = scene.CreateNode("Content", view);
    Node* inside = ButtonAt(scene, area->content, "Inside", {0.0f, 0.0f});
    Node* outside = ButtonAt(scene, area->content, "Outside", {0.0f, 400.0f});

    EXPECT_EQ(At({540.0f, 960.0f}), inside);
    EXPECT_EQ(At({540.0f, 1360.0f}), nullptr);
    // This point is also on Inside, whose upper edge is at 1010, so a button on top must not keep
    // the area beneath it from being found.
    EXPECT_EQ(HitTester::FindScrollArea(root, {540.0f, 1000.0f}), area);
    EXPECT_EQ(HitTester::FindScrollArea(root, {540.0f, 1300.0f}), nullptr);
    area->content->SetLocalPosition({0.0f, -400.0f});
    EXPECT_EQ(At({540.0f, 960.0f}), outside);
}

// The rule as plainly as it can be put: every shown node in drawing order, a scroll area that does
// not hold the point hiding its subtree, and the last match of each kind wins.
struct LastDrawn {
    Node* target = nullptr;
    ScrollArea* area = nullptr;
};

// Takes the point back into the node's own space, where the rectangle is upright whatever the
// turns and scales above it. When the map has no inverse there is no local point, and the node
// holds nothing.
bool HoldsPoint(const Node& node, Vec2 point) {
    std::optional<Vec2> local = node.WorldTransform().Invert(point);
    return local && CanvasRect::OfNode(node).Contains(*local);
}

// A node is handled before its children, and siblings go in order, so a later write to last comes
// from something drawn on top. Nothing here clears an old result, so the caller has to pass a
// fresh LastDrawn.
void VisitInDrawingOrder(Node& node, Vec2 point, LastDrawn& last) {
    if (!node.activeSelf()) {
        return;
    }
    const bool holds = HoldsPoint(node, point);
    if (auto* button = node.GetComponent<Button>(); button != nullptr && button->interactable && holds) {
        last.target = &node;
    }
    if (auto* area = node.GetComponent<ScrollArea>()) {
        // A plain node's children are visited even when the point is outside its rectangle; a
        // scroll area's are not, because it clips them.
        if (!holds) {
            return;
        }
        last.area = area;
    }
    for (Node* child : node.children()) {
        VisitInDrawingOrder(*child, point, last);
    }
}

// Overlapping buttons, nested scroll areas and buttons on them, hidden subtrees and buttons that
// take no taps, placed at random: at every point the hit test finds what the plain rule does.
TEST_F(HitTesterTest, TheTopmostButtonAndScrollAreaAreTheLastDrawnThatHoldThePoint) {
    // The fixed seed makes a failure repeatable. The C++ standard fixes the engine's numbers but
    // not the distributions' results, so another standard library may lay the nodes out
    // differently.
    std::mt19937 draw(7);
    auto between = [&draw](float low, float high) { return std::uniform_real_distribution<float>(low, high)(draw); };
    std::vector<Node*> nodes = {&root};
    for (int i = 0; i < 60; ++i) {
        Node* parent = nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(draw)];
        Node* node = scene.CreateNode("N" + std::to_string(i), parent);
        // Positions are relative to the parent, so the offset to the middle is added just for
        // children of the root. The braces also fix the order of the two draws, x before y.
        node->SetLocalPosition({between(-300.0f, 300.0f) + (parent == &root ? 540.0f : 0.0f),
                                between(-300.0f, 300.0f) + (parent == &root ? 960.0f : 0.0f)});
        node->SetSize({between(50.0f, 500.0f), between(50.0f, 500.0f)});
        node->SetRotation(i % 7 == 0 ? 20.0f : 0.0f);
        const int kind = i % 5;
        if (kind == 0 || kind == 3) {
            // Nodes of kind 3 carry a scroll area too: those with i ending in 3 get a dead button
            // and those ending in 8 a live one. For kind 0, i ends in 0 or 5 and the button stays
            // on.
            node->AddComponent<Button>()->interactable = i % 10 != 3;
        }
        if (kind == 1 || kind == 3) {
            node->AddComponent<ScrollArea>();
        }
        if (i % 13 == 12) {
            node->SetActive(false);
        }
        nodes.push_back(node);
    }
    int targets = 0;
    int areas = 0;
    for (int probe = 0; probe < 400; ++probe) {
        const Vec2 point{between(0.0f, 1080.0f), between(400.0f, 1520.0f)};
        LastDrawn expected;
        VisitInDrawingOrder(root, point, expected);
        const HitTester::Under both = HitTester::FindBoth(root, point);
        EXPECT_EQ(both.target.node, expected.target) << point.x << ", " << point.y;
        EXPECT_EQ(both.area, expected.area) << point.x << ", " << point.y;
        EXPECT_EQ(HitTester::FindTapTarget(root, point).node, expected.target);
        EXPECT_EQ(HitTester::FindScrollArea(root, point), expected.area);
        targets += expected.target != nullptr ? 1 : 0;
        areas += expected.area != nullptr ? 1 : 0;
    }
    // If the probes hit nothing, comparing null with null would pass without testing much, so more
    // than a tenth of the 400 points must reach each kind.
    EXPECT_GT(targets, 40) << "the points reach buttons";
    EXPECT_GT(areas, 40) << "and scroll areas";
}

// A button under two turned, scaled or mirrored parents: the points Node maps out of the button's
// rectangle are the points the hit test finds it at, up to its very edges.
struct MappingCase {
    const char* name;
    float outerDegrees;
    Vec2 outerScale;
    float innerDegrees;
    Vec2 innerScale;
    bool innerFlipped;
    Vec2 pivot;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class Mappings : public HitTesterTest, public testing::WithParamInterface<MappingCase> {};

TEST_P(Mappings, NodeAndTheHitTestAgreeOnWhereAButtonLies) {
    const MappingCase& c = GetParam();
    Node* outer = scene.CreateNode("Outer");
    outer->SetLocalPosition({540.0f, 960.0f});
    outer->SetRotation(c.outerDegrees);
    outer->SetLocalScale(c.outerScale);
    Node* inner = scene.CreateNode("Inner", outer);
    inner->SetLocalPosition({60.0f, -40.0f});
    inner->SetRotation(c.innerDegrees);
    inner->SetLocalScale(c.innerScale);
    inner->SetFlipped(c.innerFlipped);
    Node* button = ButtonAt(scene, inner, "Button", {30.0f, 20.0f});
    button->SetPivot(c.pivot);
    button->SetRotation(15.0f);

    // The rectangle in the button's own space, and points a little inside and outside its edges.
    float left = -c.pivot.x * 200.0f;
    // The pivot is the origin of this space. For a pivot of (1, 0.25) left is -200, right 0,
    // bottom -25 and top 75.
    float bottom = -c.pivot.y * 100.0f;
    float right = left + 200.0f;
    float top = bottom + 100.0f;
    float midX = (left + right) / 2.0f;
    float midY = (bottom + top) / 2.0f;
    // Measured in the button's own units. At the smallest scale among the cases, 0.5, it is still
    // one canvas unit, far more than float rounding moves an edge.
    const float in = 2.0f;
    std::vector<Vec2> inside = {{left + in, bottom + in}, {right - in, top - in}, {left + in, top - in}, {midX, midY}};
    std::vector<Vec2> outside = {{left - in, midY}, {right + in, midY}, {midX, top + in}, {midX, bottom - in}};

    for (Vec2 local : inside) {
        // If Node and the hit test applied scale, mirroring and turning in different orders, the
        // mapped point would miss the button in the less regular cases.
        Vec2 canvas = button->TransformPoint(local);
        EXPECT_EQ(At(canvas), button) << "inside at " << local.x << ", " << local.y;
        Vec2 back = button->InverseTransformPoint(canvas);
        EXPECT_NEAR(back.x, local.x, 1e-2f);
        EXPECT_NEAR(back.y, local.y, 1e-2f);
    }
    for (Vec2 local : outside) {
        EXPECT_EQ(At(button->TransformPoint(local)), nullptr) << "outside at " << local.x << ", " << local.y;
    }
    // CentreOf must give the middle of the rectangle and not the pivot; with a pivot of (0, 0)
    // that is (100, 50) in local space.
    Vec2 centre = HitTester::CentreOf(*button);
    EXPECT_EQ(At(centre), button);
    Vec2 middle = button->TransformPoint({midX, midY});
    EXPECT_FLOAT_EQ(centre.x, middle.x);
    EXPECT_FLOAT_EQ(centre.y, middle.y);
}

INSTANTIATE_TEST_SUITE_P(Parents, Mappings, testing::Values(
    MappingCase{"Plain", 0.0f, {1.0f, 1.0f}, 0.0f, {1.0f, 1.0f}, false, {0.5f, 0.5f}},
    MappingCase{"TurnedAndDoubled", 90.0f, {2.0f, 2.0f}, 0.0f, {1.0f, 1.0f}, false, {0.5f, 0.5f}},
    MappingCase{"StretchedThenTurnedBack", 30.0f, {1.5f, 0.5f}, -75.0f, {1.0f, 1.0f}, false, {0.0f, 0.0f}},
    MappingCase{"HalvedAndMirrored", 0.0f, {0.5f, 0.5f}, 200.0f, {1.0f, 1.0f}, true, {1.0f, 0.25f}},
    MappingCase{"UpsideDownWithANegativeScale", 180.0f, {1.0f, -1.0f}, 45.0f, {3.0f, 2.0f}, false, {0.5f, 1.0f}}),
    [](const testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

}  // namespace
