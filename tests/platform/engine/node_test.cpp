/*
 * Exercises the node tree of a Scene: moving and finding nodes, adding and removing components,
 * and converting positions. Several tests set a kept result against one worked out from scratch,
 * so that cached component lists and canvas maps are shown to follow changes in the tree. Revision
 * numbers are checked both ways, to move when they should and to stay still when they should not.
 * Small controllers record when their callbacks run, which shows that destruction waits for the
 * end of a frame and that a template wires its copy before waking it.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Button.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Image.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/engine/Text.h"

namespace {

std::vector<std::string> Names(const Node& parent) {
    std::vector<std::string> names;
    for (Node* child : parent.children()) {
        names.push_back(child->name());
    }
    return names;
}

class NodeTest : public ::testing::Test {
protected:
    Scene scene{"Nodes"};
    Node& root = scene.root();
};

struct SiblingCase {
    std::string node;
    int index;
    std::vector<std::string> order;
};

TEST_F(NodeTest, SiblingIndexMovesANodeAmongItsSiblings) {
    // The index is the place the node has after the move, counted with the node itself taken out
    // first: without a the list is b, c, d, and slot 2 of that gives b, c, a, d. Values past
    // either end are clamped, so 99 means last and -5 first. The last row asks for the place b
    // already has and must change nothing.
    const SiblingCase cases[] = {
        {"a", 2, {"b", "c", "a", "d"}},
        {"d", 0, {"d", "a", "b", "c"}},
        {"b", 99, {"a", "c", "d", "b"}},
        {"c", -5, {"c", "a", "b", "d"}},
        {"b", 1, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node + " to " + std::to_string(c.index));
        // Each case gets its own scene, because the moves would otherwise add up, while the
        // expected orders start from a, b, c, d.
        Scene fresh("Siblings");
        Node* list = fresh.CreateNode("List");
        for (const char* name : {"a", "b", "c", "d"}) {
            list->AddChild(name);
        }
        Node* moved = list->Find(c.node);
        moved->SetSiblingIndex(c.index);
        EXPECT_EQ(Names(*list), c.order);
        EXPECT_EQ(list->GetChild(static_cast<std::size_t>(moved->GetSiblingIndex())), moved);
    }
}

TEST_F(NodeTest, SetParentMovesTheSubtreeAndRefusesLoops) {
    Node* content = scene.CreateNode("Content");
    content->AddChild("first");
    content->AddChild("last");
    Node* branch = scene.CreateNode("Branch");
    Node* trunk = branch->AddChild("trunk");

    ASSERT_TRUE(branch->SetParent(*content, 1));
    EXPECT_EQ(Names(*content), (std::vector<std::string>{"first", "Branch", "last"}));
    EXPECT_EQ(content->FindPath("Branch/trunk"), trunk);
    EXPECT_EQ(Names(root), std::vector<std::string>{"Content"});

    LogCapture log;
    // Trunk lies under Content by way of Branch, so this would close a loop and cut the subtree
    // off from the root. The next two try the shortest loop, a node under itself, and moving the
    // root. Each refusal logs one line.
    EXPECT_FALSE(content->SetParent(*trunk));
    EXPECT_FALSE(branch->SetParent(*branch));
    EXPECT_FALSE(root.SetParent(*content));
    EXPECT_EQ(trunk->parent(), branch);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(NodeTest, FindSearchesDescendantsDepthFirstAndPathsFollowChildren) {
    Node* canvas = scene.CreateNode("Canvas");
    Node* panel = canvas->AddChild("Panel");
    Node* panelLabel = panel->AddChild("Label");
    Node* icon = panel->AddChild("Icon");
    Node* canvasLabel = canvas->AddChild("Label");
    Node* secondLabel = canvas->AddChild("Label");
    Node* bracketed = canvas->AddChild("Slot[x]");
    panel->SetActive(false);

    EXPECT_EQ(canvas->Find("Label"), panelLabel) << "depth first, inactive included";
    EXPECT_EQ(canvas->Find("Canvas"), nullptr) << "the node itself is not among its descendants";
    // A path is followed one child at a time, unlike Find: Icon alone gives nothing because it
    // lies under Panel, and Label gives the canvas's own child, though Find meets the panel's
    // first. The empty step made by a leading or trailing slash matches no child. Brackets around
    // something that is not a number are part of the name, as in Slot[x].
    const std::pair<const char*, Node*> paths[] = {
        {"Panel/Label", panelLabel}, {"Label", canvasLabel}, {"Panel/Icon", icon}, {"Icon", nullptr},
        {"Panel/Missing", nullptr},  {"", nullptr},          {"Panel/", nullptr},  {"/Panel", nullptr},
        // Children that share a name are told apart by their place among themselves, from 1.
        {"Label[1]", canvasLabel},   {"Label[2]", secondLabel}, {"Label[3]", nullptr}, {"Label[0]", nullptr},
        {"Panel[1]/Icon", icon},     {"Slot[x]", bracketed},    {"Label[-1]", nullptr},
    };
    for (const auto& [path, expected] : paths) {
        EXPECT_EQ(canvas->FindPath(path), expected) << '"' << path << '"';
    }
    // Each node's path from the root leads back to it, namesakes told apart only where they exist.
    EXPECT_EQ(secondLabel->PathFromRoot(), "Canvas/Label[2]");
    EXPECT_EQ(icon->PathFromRoot(), "Canvas/Panel/Icon");
    for (Node* node : {panelLabel, icon, canvasLabel, secondLabel, bracketed}) {
        EXPECT_EQ(scene.root().FindPath(node->PathFromRoot()), node) << node->PathFromRoot();
    }
    EXPECT_EQ(scene.root().PathFromRoot(), "");
    EXPECT_EQ(scene.FindNode("Icon"), icon);
    EXPECT_EQ(scene.FindNode("Canvas/Label"), canvasLabel);
}

TEST_F(NodeTest, ActiveInHierarchyNeedsEveryAncestorActive) {
    struct Case {
        bool grandparent, parent, child, expected;
    };
    const Case cases[] = {
        {true, true, true, true},   {true, true, false, false}, {true, false, true, false},
        {false, true, true, false}, {false, false, false, false},
    };
    for (const auto& c : cases) {
        Node* grandparent = scene.CreateNode("g");
        Node* parent = grandparent->AddChild("p");
        Node* child = parent->AddChild("c");
        grandparent->SetActive(c.grandparent);
        parent->SetActive(c.parent);
        child->SetActive(c.child);
        EXPECT_EQ(child->activeInHierarchy(), c.expected) << c.grandparent << c.parent << c.child;
        EXPECT_EQ(child->activeSelf(), c.child);
    }
}

// Counts its OnDestroy calls into a counter that outlives it.
class Mortal : public Controller {
public:
    // Must be set before the controller is destroyed, since OnDestroy writes through it unchecked.
    // The test below points it at a local variable, which the fixture's scene outlives, so each
    // Mortal has to be gone before the test body ends.
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
};

// Destroys a node during its Update and checks that the node is still there for the rest of the frame.
class Destroyer : public Controller {
public:
    Node* victim = nullptr;
    bool foundAfterDestroy = false;
    void Update(double) override {
        // Acts once: clearing victim afterwards keeps later frames from touching a node that is
        // gone by then. The second Destroy checks that a repeated request does no harm, and the
        // search by name needs the victim to be called Victim.
        if (victim != nullptr) {
            victim->Destroy();
            victim->Destroy();
            foundAfterDestroy = scene()->FindNode("Victim") != nullptr;
            victim = nullptr;
        }
    }
};

TEST_F(NodeTest, DestroyHappensAtTheEndOfTheFrame) {
    int destroyed = 0;
    Node* victim = scene.CreateNode("Victim");
    victim->AddComponent<Mortal>()->destroyed = &destroyed;
    victim->AddChild("Child")->AddComponent<Mortal>()->destroyed = &destroyed;
    auto* destroyer = scene.CreateNode("Destroyer")->AddComponent<Destroyer>();
    destroyer->victim = victim;
    // Watches the node without keeping it alive, so it can be asked after the frame, when the raw
    // pointer may no longer be used.
    WeakRef<Node> watch(victim);

    scene.Frame(0.1);
    EXPECT_TRUE(destroyer->foundAfterDestroy);
    EXPECT_FALSE(watch);
    EXPECT_EQ(scene.FindNode("Victim"), nullptr);
    EXPECT_EQ(scene.FindNode("Child"), nullptr);
    EXPECT_EQ(destroyed, 2) << "once per controller, though Destroy was asked twice";

    Node* holder = scene.CreateNode("Holder");
    auto* mortal = holder->AddComponent<Mortal>();
    mortal->destroyed = &destroyed;
    holder->AddComponent<Text>();
    mortal->Destroy();
    EXPECT_NE(holder->GetComponent<Mortal>(), nullptr);
    scene.Frame(0.1);
    EXPECT_EQ(holder->GetComponent<Mortal>(), nullptr);
    EXPECT_NE(holder->GetComponent<Text>(), nullptr);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(NodeTest, ComponentsAreFoundByTypeOnTheNodeAndBelowIt) {
    Node* popup = scene.CreateNode("Popup");
    Node* header = popup->AddChild("Header");
    Node* body = popup->AddChild("Body");
    auto* headerText = header->AddComponent<Text>("Boost");
    auto* bodyText = body->AddComponent<Text>("x2");
    auto* button = body->AddComponent<Button>();
    popup->SetActive(false);

    EXPECT_EQ(popup->GetComponent<Text>(), nullptr);
    EXPECT_EQ(popup->GetComponentInChildren<Text>(), headerText);
    EXPECT_EQ(popup->GetComponentsInChildren<Text>(), (std::vector<Text*>{headerText, bodyText}));
    EXPECT_EQ(body->GetComponent<Button>(), button);
    EXPECT_EQ(scene.FindObjectOfType<Button>(), button) << "found though inactive";
    EXPECT_EQ(scene.FindObjectOfType<Image>(), nullptr);
}

// The kept list is handed out again, unchanged, while nothing of its type moved; after any change
// that touches its type it is what a fresh search finds.
TEST_F(NodeTest, AKeptListOfATypeIsSearchedAgainOnlyAfterAChangeThatTouchesIt) {
    Node* left = scene.CreateNode("Left");
    Node* right = scene.CreateNode("Right");
    Node* card = left->AddChild("Card");
    card->AddComponent<Button>();
    auto kept = scene.CachedObjectsOfType<Button>();

    // Compares the handles and not the contents, so a fresh list with equal entries would fail:
    // the very same list has to come back.
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(scene.CachedObjectsOfType<Button>(), kept) << what;
    };
    // Wants a new handle whose contents equal those of an uncached search, then keeps it, so each
    // step is judged against the one before.
    auto changed = [&](const char* what) {
        auto now = scene.CachedObjectsOfType<Button>();
        EXPECT_NE(now, kept) << what;
        EXPECT_EQ(*now, scene.FindObjectsOfType<Button>()) << what;
        kept = now;
    };

    Node* plain = right->AddChild("Plain");
    plain->AddComponent<Text>("no button");
    plain->SetParent(*left, 0);
    plain->SetAsLastSibling();
    plain->SetName("Renamed");
    unchanged("nodes and components of other types added, moved and renamed");

    Node* badge = right->AddChild("Badge");
    badge->AddComponent<Button>();
    changed("a button added");
    Node* holder = scene.CreateNode("Holder");
    holder->AddChild("Inner")->AddChild("Deep")->AddComponent<Button>();
    changed("a button added deep in a new subtree");
    // Brings Holder's button ahead of Card's. The set of buttons is the same as before and just
    // their order differs, which is enough to put the kept list out of date.
    holder->SetParent(*left, 0);
    changed("a subtree holding one moved before the others");
    right->SetAsFirstSibling();
    changed("a subtree holding one put before its sibling");
    EXPECT_EQ(kept->front(), badge->GetComponent<Button>());
    // The list now reads Badge, Deep, Card. Removing Badge's button and then the Card node leaves
    // the one under Holder, hence the size of 1 at the end.
    kept->front()->Destroy();
    scene.Frame(0.0);
    changed("a button removed");
    card->Destroy();
    scene.Frame(0.0);
    changed("a node holding one destroyed");
    EXPECT_EQ(kept->size(), 1u);
}

// A name's revision moves with every change that can alter what a search by that name finds, and
// with no other.
TEST_F(NodeTest, ANamesRevisionMovesOnlyWithNodesOfThatName) {
    Node* left = scene.CreateNode("Left");
    Node* right = scene.CreateNode("Right");
    Node* holder = left->AddChild("Holder");
    Node* target = holder->AddChild("Target");
    std::uint64_t seen = scene.NameRevision("Target");
    auto moved = [&](const char* what, bool expected) {
        const std::uint64_t now = scene.NameRevision("Target");
        EXPECT_EQ(now != seen, expected) << what;
        seen = now;
    };

    right->AddChild("Other")->AddComponent<Text>("x");
    right->SetAsFirstSibling();
    right->SetName("Renamed");
    moved("other nodes added, moved and renamed", false);
    target->AddComponent<Text>("t");
    target->SetActive(false);
    moved("a component added, the node hidden", false);
    Node* namesake = right->AddChild("Target");
    moved("a namesake added", true);
    holder->SetParent(*right);
    moved("a subtree holding one moved", true);
    // Holder now comes ahead of the namesake under Right, so a search meets the target first,
    // though neither node called Target was itself touched.
    holder->SetAsFirstSibling();
    moved("a subtree holding one put before its siblings", true);
    target->SetName("Aim");
    moved("renamed away", true);
    namesake->SetName("Other");
    moved("the namesake renamed away", true);
    // The node under Holder has been called Aim since the rename, so nothing named Target goes
    // away and the revision must stay.
    holder->Destroy();
    scene.Frame(0.0);
    moved("a subtree holding one destroyed", false);
    EXPECT_EQ(scene.FindNode("Target"), nullptr);
}

// The canvas map composed afresh from the root down, for comparing with the kept one.
Affine2D ComposedFromTheRoot(const Node& node) {
    const Affine2D local = Affine2D::Local(node);
    // The parent's map is the outer one and the node's own is applied inside it; the order
    // matters, since moves, turns and scales do not commute in general. The recursion ends at the
    // root, whose map is its local one.
    return node.parent() != nullptr ? ComposedFromTheRoot(*node.parent()).Then(local) : local;
}

// Compares exactly, with no tolerance, so the kept map has to come out bit for bit like the
// composed one, apart from the sign of a zero.
void ExpectSameMap(const Affine2D& kept, const Affine2D& fresh) {
    EXPECT_EQ(kept.a, fresh.a);
    EXPECT_EQ(kept.b, fresh.b);
    EXPECT_EQ(kept.c, fresh.c);
    EXPECT_EQ(kept.d, fresh.d);
    EXPECT_EQ(kept.tx, fresh.tx);
    EXPECT_EQ(kept.ty, fresh.ty);
}

// A node's placement revision moves with every change to where it or an ancestor stands, and
// not with changes beside or below it; the canvas map kept with it is the one composed afresh
// after every change.
TEST_F(NodeTest, APlacementRevisionMovesWithTheNodeAndItsAncestorsOnly) {
    Node* outer = scene.CreateNode("Outer");
    Node* inner = outer->AddChild("Inner");
    Node* watched = inner->AddChild("Watched");
    Node* child = watched->AddChild("Child");
    Node* sibling = inner->AddChild("Sibling");
    Node* elsewhere = scene.CreateNode("Elsewhere");
    std::uint64_t seen = watched->placementRevision();
    struct Change {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The changes add up, so their order is part of the test. Elsewhere and Inner trade roles when
    // Watched gets its new parent: changing Elsewhere counts for nothing before that and counts
    // afterwards, and for Inner it is the other way round.
    const std::vector<Change> changes = {
        {"a child moved", [&] { child->SetLocalPosition({5.0f, 5.0f}); }, false},
        {"a sibling turned", [&] { sibling->SetRotation(30.0f); }, false},
        {"another subtree scaled", [&] { elsewhere->SetLocalScale(2.0f); }, false},
        {"placed", [&] { watched->SetLocalPosition({1.0f, 2.0f}); }, true},
        {"resized", [&] { watched->SetSize({10.0f, 10.0f}); }, true},
        {"given a pivot", [&] { watched->SetPivot({0.0f, 0.0f}); }, true},
        {"mirrored", [&] { watched->SetFlipped(true); }, true},
        {"its parent scaled", [&] { inner->SetLocalScale(0.5f); }, true},
        {"the outermost turned", [&] { outer->SetRotation(10.0f); }, true},
        {"the outermost placed on the canvas", [&] { outer->SetPosition({40.0f, 40.0f}); }, true},
        {"moved to another parent", [&] { watched->SetParent(*elsewhere); }, true},
        {"its old parent moved", [&] { inner->SetLocalPosition({9.0f, 9.0f}); }, false},
        {"its new parent moved", [&] { elsewhere->SetLocalPosition({9.0f, 9.0f}); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::uint64_t now = watched->placementRevision();
        EXPECT_EQ(now != seen, c.moves);
        seen = now;
        // Child hangs below Watched, and Sibling stays under Inner throughout, so a kept map that
        // was not refreshed after an ancestor changed would show up in them.
        for (const Node* node : {watched, child, sibling}) {
            ExpectSameMap(node->WorldTransform(), ComposedFromTheRoot(*node));
        }
    }
}

void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

TEST_F(NodeTest, PositionsConvertBetweenLocalAndCanvasSpace) {
    Node* parent = scene.CreateNode("Parent");
    parent->SetLocalPosition({100.0f, 50.0f});
    parent->SetRotation(90.0f);
    parent->SetLocalScale(2.0f);
    Node* child = parent->AddChild("Child");
    child->SetLocalPosition({10.0f, 0.0f});

    // From the inside out: (10, 0) doubled is (20, 0), a quarter turn counter-clockwise makes it
    // (0, 20), and the parent's place at (100, 50) brings it to (100, 70).
    ExpectNear(child->position(), {100.0f, 70.0f});
    ExpectNear(parent->InverseTransformPoint(child->position()), child->localPosition());
    // The way back: (80, 50) lies (-20, 0) from the parent, which turned back is (0, 20) and
    // halved is (0, 10).
    child->SetPosition({80.0f, 50.0f});
    ExpectNear(child->localPosition(), {0.0f, 10.0f});
    ExpectNear(child->position(), {80.0f, 50.0f});

    // A walker turned to face the other way mirrors what it carries.
    Node* walker = scene.CreateNode("Walker");
    walker->SetLocalPosition({200.0f, 0.0f});
    Node* load = walker->AddChild("Load");
    load->SetLocalPosition({30.0f, 5.0f});
    // Mirrors x about the walker and leaves y alone: the load 30 to its right ends up at 200 - 30
    // = 170.
    walker->SetFlipped(true);
    ExpectNear(load->position(), {170.0f, 5.0f});

    // Under a parent scaled to zero (a crystal before it grows) a canvas position cannot be reached.
    parent->SetLocalScale(0.0f);
    // No local position under a zero scale leads to (0, 0), so the call must leave the old one,
    // (0, 10), in place.
    child->SetPosition({0.0f, 0.0f});
    ExpectNear(child->localPosition(), {0.0f, 10.0f});
}

// Reads a reference the template's builder wires after adding it.
class BranchView : public Controller {
public:
    Node* trunk = nullptr;
    bool trunkWiredAtAwake = false;
    void Awake() override { trunkWiredAtAwake = trunk != nullptr; }
};

TEST_F(NodeTest, ATemplateBuildsACopyUnderItsParentAndWakesItAfterWiring) {
    Template kitchenTemplate([](Node& parent) {
        Node* view = parent.AddChild("Kitchen");
        auto* controller = view->AddComponent<BranchView>();
        // Assigned after AddComponent has returned, so an Awake run from inside AddComponent would
        // see a null trunk. The template has to hold waking back until this builder is done.
        controller->trunk = view->AddChild("trunk");
        return view;
    });
    Node* content = scene.CreateNode("kitchenContent");
    content->AddChild("header");
    Node* first = kitchenTemplate.Instantiate(*content);
    Node* second = kitchenTemplate.Instantiate(*content);
    // Both copies are called Kitchen, so the list of names cannot show the swap; comparing the
    // pointers does.
    second->SetSiblingIndex(1);

    EXPECT_EQ(Names(*content), (std::vector<std::string>{"header", "Kitchen", "Kitchen"}));
    EXPECT_EQ(content->GetChild(1), second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->GetComponent<BranchView>()->trunkWiredAtAwake);

    LogCapture log;
    EXPECT_EQ(Template().Instantiate(*content), nullptr);
    EXPECT_TRUE(log.Contains("empty template"));
}

}  // namespace
