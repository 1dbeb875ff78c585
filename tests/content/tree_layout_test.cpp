/*
 * Checks that the tree layout, which restacks the pieces during a frame when something has
 * changed, ends up exactly where a full Arrange would. Most tests take a snapshot of places with
 * Layout, make a change, run one frame and compare snapshots. SmallTree gives them a bare scene
 * with known heights, and the last test repeats the comparison in the real game as branches are
 * unlocked. The order matters: the frame's result must be copied before Arrange is called, or
 * Arrange would hide what the frame missed.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/TreeLayout.h"
#include "hub/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollArea.h"

namespace {

// Where one node stands in its parent and how big it is.
struct Place {
    std::string node;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // Compares the floats exactly: a frame and a full layout must give the same numbers, not just
    // close ones.
    bool operator==(const Place&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& p) {
        return out << p.node << " at " << p.x << "," << p.y << " size " << p.width << "x" << p.height;
    }
};

// The scrolled content and every piece of the tree, top first.
std::vector<Place> Layout(const ScrollArea& scroll, const Node& container) {
    // Copies the values out, so a snapshot stays as it was when nodes later move or go.
    auto of = [](const Node& node) {
        return Place{node.name(), node.localPosition().x, node.localPosition().y, node.size().x, node.size().y};
    };
    std::vector<Place> places{of(*scroll.content)};
    for (const Node* piece : container.children()) {
        // A destroyed piece can still be among the children for a while; it no longer counts as
        // part of the tree.
        if (!piece->isDestroying()) {
            places.push_back(of(*piece));
        }
    }
    return places;
}

// A tree taller than its view: a top, three branches and a base, laid out and past its first frame.
class SmallTree {
public:
    // Members are initialised in the order they are declared: the scene must come before the view
    // made in it, and the view before its scroll area.
    Scene scene{"Tree"};
    Node* view = scene.CreateNode("View");
    ScrollArea* scroll = view->AddComponent<ScrollArea>();
    Node* container = nullptr;
    TreeLayout* layout = nullptr;

    SmallTree() {
        view->SetSize({1080.0f, 1000.0f});
        // 0 is the bottom of the tree and 1 the top.
        scroll->verticalNormalizedPosition = 0.0f;
        scroll->content = view->AddChild("Content");
        container = scroll->content->AddChild("Container");
        Piece("Top", 900.0f);
        // Counts down because children are stacked top first: Branch2 comes right under the top
        // and Branch0 on the base. In all 900 + 3 x 420 + 1200 = 3360 high, against a view of
        // 1000.
        for (int i = 2; i >= 0; --i) {
            Piece("Branch" + std::to_string(i), 420.0f);
        }
        Piece("Base", 1200.0f);
        layout = view->AddComponent<TreeLayout>();
        layout->scrollArea = scroll;
        layout->kitchenContent = container;
        layout->Arrange();
        // Lets the layout's first frame pass, so that a later frame reacts to the test's change
        // and not to the set-up.
        scene.Frame(0.1);
    }

    // Adds the piece as the lowest one; a caller that wants it higher sets its sibling index
    // afterwards.
    Node* Piece(const std::string& name, float height) {
        Node* piece = container->AddChild(name);
        piece->SetSize({1080.0f, height});
        return piece;
    }
    Node& At(const std::string& name) { return *scene.FindNode(name); }
    std::vector<Place> Now() const { return Layout(*scroll, *container); }
};

struct ChangeCase {
    std::string what;
    std::function<void(SmallTree&)> change;
};

TEST(TreeLayoutTest, AfterEachChangeTheNextFrameLeavesTheTreeAsAFullLayoutDoes) {
    // Index 0 is the top piece, so index 1 puts a branch right under it.
    const std::vector<ChangeCase> cases = {
        {"a branch added above the base", [](SmallTree& t) { t.Piece("Branch3", 420.0f)->SetSiblingIndex(1); }},
        {"a piece added at the bottom", [](SmallTree& t) { t.Piece("Cellar", 300.0f); }},
        {"a branch destroyed", [](SmallTree& t) { t.At("Branch1").Destroy(); }},
        {"a branch grown", [](SmallTree& t) { t.At("Branch0").SetSize({1080.0f, 600.0f}); }},
        {"two branches swapped", [](SmallTree& t) { t.At("Branch0").SetSiblingIndex(1); }},
        {"a branch moved out", [](SmallTree& t) { t.At("Branch2").SetParent(t.scene.root()); }},
        {"a node moved in", [](SmallTree& t) {
             Node* stray = t.scene.CreateNode("Stray");
             stray->SetSize({1080.0f, 250.0f});
             stray->SetParent(*t.container, 2);
         }},
        {"the view scrolled to the top", [](SmallTree& t) { t.scroll->verticalNormalizedPosition = 1.0f; }},
        {"the view made taller", [](SmallTree& t) { t.view->SetSize({1080.0f, 1600.0f}); }},
        {"a branch added and the view scrolled halfway in one frame", [](SmallTree& t) {
             // Both changes fall before the same frame, so that one frame has to handle the new
             // height and the new scroll position together.
             t.Piece("Branch3", 420.0f)->SetSiblingIndex(1);
             t.scroll->verticalNormalizedPosition = 0.5f;
         }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so no change builds on an earlier one.
        SmallTree t;
        std::vector<Place> before = t.Now();
        c.change(t);
        t.scene.Frame(0.1);
        std::vector<Place> after = t.Now();
        // Without this, a change that moved nothing would pass the comparison below even if the
        // frame did no layout at all.
        EXPECT_NE(after, before) << "the change moves the tree";
        t.layout->Arrange();
        EXPECT_EQ(after, t.Now());
    }
}

TEST(TreeLayoutTest, AFrameWithoutAChangeLeavesThePiecesWhereTheyAre) {
    SmallTree t;
    Node& branch = t.At("Branch1");
    // A place no layout would give, used as a marker: as long as it stays, the pieces have not
    // been stacked again.
    branch.SetLocalPosition({5.0f, 5.0f});
    t.scene.Frame(0.1);
    EXPECT_EQ(branch.localPosition().y, 5.0f) << "nothing in the container changed";

    t.At("Top").SetSize({1080.0f, 900.0f});
    t.scene.Frame(0.1);
    EXPECT_EQ(branch.localPosition().y, 5.0f) << "a size set to what it was is no change";

    t.At("Base").SetSize({1080.0f, 1000.0f});
    t.scene.Frame(0.1);
    // Heights add up from the bottom: Branch1 stands on the base, now 1000, and on Branch0, 420,
    // so at 1420. Before the base shrank it stood at 1620.
    EXPECT_EQ(branch.localPosition().y, 1000.0f + 420.0f) << "the base shrank: the tree is stacked again";
}

TEST(TreeLayoutTest, ContentMovedByHandReturnsToItsScrollPosition) {
    SmallTree t;
    std::vector<Place> laidOut = t.Now();
    // Unlike a piece moved by hand, which stays put until the container changes, the content gets
    // its place and size back on the next frame.
    t.scroll->content->SetLocalPosition({0.0f, 0.0f});
    t.scroll->content->SetSize({10.0f, 10.0f});
    t.scene.Frame(0.1);
    EXPECT_EQ(t.Now(), laidOut);
}

// The real scene: branches the game unlocks while it runs stand where a full layout puts them.
TEST(TreeLayoutInTheGame, UnlockedBranchesStandWhereAFullLayoutPutsThem) {
    GameHarness game;
    game.SeedSave([](Database& database) {
        for (int floor = 0; floor < 2; ++floor) {
            KitchenData branch;
            branch.floor = floor;
            database.restaurant[0].kitchen.push_back(branch);
        }
    });
    game.StartGame();
    auto* layout = game.Find("TreeScroll").GetComponent<TreeLayout>();
    ASSERT_NE(layout, nullptr);
    const ScrollArea& scroll = *game.Find("TreeScroll").GetComponent<ScrollArea>();
    const Node& container = game.Find("KitchenContent");
    // The two saved branches and two other pieces.
    ASSERT_EQ(container.childCount(), 4u);
    for (int unlocked = 1; unlocked <= 4; ++unlocked) {
        SCOPED_TRACE(unlocked);
        std::vector<Place> before = Layout(scroll, container);
        GameManager::Instance().UnlockKitchen();
        game.Frame();
        std::vector<Place> after = Layout(scroll, container);
        // One unlocking adds one piece, and it must be there after a single frame.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_NE(after, before);
        layout->Arrange();
        EXPECT_EQ(after, Layout(scroll, container));
    }
}

}  // namespace
