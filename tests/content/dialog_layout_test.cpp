/*
 * Opens the game's dialogs in several window shapes and measures that each panel stays on the
 * visible canvas and that its active parts and their texts stay within bounds, then checks the box
 * layout rules on small scenes built by hand. For the dialogs, node rectangles are mapped to
 * window pixels through the canvas geometry, and texts are measured by the block the text cache
 * renders, so a headless window, fonts and cache must be open before anything is measured. Each
 * dialog case supplies an opener and the path of its panel, and gets a new game in each window.
 * The layout rules need neither window nor game: they arrange nodes in a bare scene and compare
 * positions and sizes.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/LayoutBox.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "online/AuthController.h"
#include "online/LeaderboardController.h"
#include "online/Rating.h"
#include "online/ShareScreenController.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "platform/sdl/CanvasGeometry.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/TextCache.h"
#include "shell/Notification.h"
#include "content/Layout.h"
#include "platform/engine/ScrollArea.h"
#include "production/ProductionChain.h"
#include "rewards/Inventory.h"
#include "rewards/OfflinePopup.h"
#include "upgrades/ElevatorPopup.h"
#include "upgrades/KitchenPopup.h"
#include "upgrades/RestaurantPopup.h"
#include "world/BadgeController.h"
#include "world/BigPrizePopup.h"
#include "world/FreeSpinScreenController.h"
#include "world/SpinWheelScreenController.h"

namespace {

// A rectangle in window pixels, y down.
struct PixelBox {
    // As y runs down, top is the smaller number and bottom the larger.
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool Holds(const PixelBox& inner) const {
        // Half a pixel either way: rounding, not a spill.
        constexpr double kSlack = 0.5;
        // With a left edge of 100, an inner left of 99.6 still counts as held and 99.4 does not.
        // The slack applies to each side on its own.
        return inner.left >= left - kSlack && inner.right <= right + kSlack && inner.top >= top - kSlack &&
               inner.bottom <= bottom + kSlack;
    }
};

std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
    return out << "[" << box.left << ", " << box.top << " .. " << box.right << ", " << box.bottom << "]";
}

// Where the node's rectangle lands in the window, through the same canvas placement the renderer uses.
PixelBox OnScreen(const Node& node, const CanvasGeometry& geometry) {
    CanvasRect rect = CanvasRect::OfNode(node);
    // The box starts inside out, so the first corner replaces all four sides and later corners can
    // only widen it.
    PixelBox box{1e9, 1e9, -1e9, -1e9};
    // All four corners go through the transform because canvas y runs up and pixel y runs down,
    // and because a node's transform may turn or mirror the rectangle. Taking the smallest and
    // largest values gives a proper box in each case.
    for (Vec2 corner : {Vec2{rect.left, rect.bottom}, Vec2{rect.right(), rect.bottom}, Vec2{rect.left, rect.top()},
                        Vec2{rect.right(), rect.top()}}) {
        Vec2 pixel = geometry.ToPixels(node.TransformPoint(corner));
        box = {std::min<double>(box.left, pixel.x), std::min<double>(box.top, pixel.y),
               std::max<double>(box.right, pixel.x), std::max<double>(box.bottom, pixel.y)};
    }
    return box;
}

// Window pixels per canvas unit where the node is drawn: the canvas scale times the node's own.
double PixelsPerUnit(const Node& node, const CanvasGeometry& geometry) {
    // Subtracting the transformed origin from the two transformed unit points removes the node's
    // position and leaves only its scale and rotation.
    Vec2 origin = node.TransformPoint({0.0f, 0.0f});
    Vec2 across = node.TransformPoint({1.0f, 0.0f}) - origin;
    Vec2 up = node.TransformPoint({0.0f, 1.0f}) - origin;
    // The determinant is the area that a one by one square covers after the transform, so its
    // square root is the length scale. A node drawn at twice its size gives 4 and thus 2. The
    // absolute value is needed for mirrored nodes, whose determinant is negative.
    double determinant = static_cast<double>(across.x) * up.y - static_cast<double>(across.y) * up.x;
    return geometry.scale() * std::sqrt(std::abs(determinant));
}

// Walks depth first, listing a parent before its children. An inactive child is skipped with
// everything below it, even if nodes below it are active themselves. The panel is not in the list
// and its own state is not looked at, so the caller checks that separately.
std::vector<const Node*> ShownBelow(const Node& panel) {
    std::vector<const Node*> shown;
    for (const Node* child : panel.children()) {
        if (child->activeSelf()) {
            shown.push_back(child);
            std::vector<const Node*> below = ShownBelow(*child);
            shown.insert(shown.end(), below.begin(), below.end());
        }
    }
    return shown;
}

// The barrier over that many branches in that state, with prices as long as the tree makes them,
// scrolled into the middle of the tree's view.
void ShowBarrierAt(GameHarness& game, int branches, BarrierState state) {
    GameManager& hub = GameManager::Instance();
    hub.World().idleCash = 0.01;
    // The callers pass 24 branches to stop one short of this 25 and see the sloth, or 25 to reach
    // it and see the clouds.
    hub.World().barrier = {state, 7199, 25};
    // Branches are only ever added here: a game that already has as many as asked for is left as
    // it is.
    while (hub.BranchCount() < branches) {
        hub.UnlockKitchen();
    }
    // The sizes and positions below are read after a frame has passed, so that the tree can take
    // in the new branches first.
    game.Frame();
    Node& view = game.Find("TreeScroll");
    // Travel is the part of the content that does not fit in the view, which is the distance the
    // view can scroll. With content 5000 high, a view of 1000 and the barrier's middle at 3000,
    // the position becomes (3000 - 500) / 4000 = 0.625. The clamp covers a barrier too near an end
    // to be centred.
    float travel = game.Find("TreeContent").size().y - view.size().y;
    float middle = game.Find("TreeTop").localPosition().y + Layout::kBranchHeight * 0.5f;
    view.GetComponent<ScrollArea>()->verticalNormalizedPosition =
        std::clamp((middle - view.size().y * 0.5f) / travel, 0.0f, 1.0f);
}

// The leaderboard full of long names and large counts, with the player's rename panel when asked.
void OpenLeaderboard(GameHarness& game, bool renaming) {
    const char* names[] = {"Bartholomew Fernwood-Ashgrove", "Guinevere Oakenshield", "Maximilian Birchbark",
                           "Wilhelmina Cedarholt", "Ophelia Willowmere"};
    for (int i = 0; i < 5; ++i) {
        // Five users are written, from u0 with 98765.43 trees down to u4 with 94765.43, before the
        // board is opened to read them.
        game.backend.database.Write("users/u" + std::to_string(i),
                                    {{"name", names[i]}, {"totaltrees", 98765.43 - i * 1000.0}});
    }
    // The device's own count and the signed-in user both match u0's entry, so the player appears
    // on the board under the longest name with the largest count.
    game.store.SetFloat("TreeCount", 98765.43f);
    AuthController::Instance().User = BackendUser{"u0", names[0], false};
    auto* board = game.scene().FindObjectOfType<LeaderboardController>();
    board->ShowLeaderboard();
    if (renaming) {
        // The rename panel belongs to the leaderboard, so the board has to be shown first.
        board->ClickOnEditUsername();
    }
}

// A window the game may be played in.
struct Window {
    const char* name;
    int width;
    int height;
};

// A dialog, opened the way the player or the game opens it, with the longest text it shows.
struct DialogCase {
    // Used as the trace name, so a failure inside the shared loop tells which dialog it came from.
    const char* name;
    // The node whose rectangle is the dialog's panel.
    const char* panel;
    // Called on a game that has just started. The test runs the game for another second
    // afterwards, so an opener need not wait for the last entrance, only for those it has to tap
    // through.
    std::function<void(GameHarness&)> open;
};

class DialogLayoutTest : public ::testing::Test {
protected:
    // The size of the text block the renderer makes for the label at this window, in pixels.
    // The block is laid out as NodeRenderer::DrawText lays it out: the font at the drawn scale,
    // lines wrapped at the frame's width.
    std::pair<int, int> Block(const Text& text, const CanvasGeometry& geometry) {
        const Node& node = *text.node();
        double pixelsPerUnit = PixelsPerUnit(node, geometry);
        // A font of 30 units drawn at 1.5 pixels per unit is measured at 45 pixels.
        int pixelSize = static_cast<int>(std::lround(text.fontSize * pixelsPerUnit));
        CanvasRect rect = CanvasRect::OfNode(node);
        auto outline = text.outlineColor.ToBytes();
        // The wrap width uses the same scale as the font, so a 200 unit frame at 1.5 wraps at 300
        // pixels. The cap of 512 applies to the font size alone, while the wrap width keeps
        // following the frame.
        TextKey key{text.text, std::min(pixelSize, 512), static_cast<int>(std::lround(rect.width * pixelsPerUnit)), 0,
                    {0, 0, 0}, {outline[0], outline[1], outline[2], outline[3]}};
        const CachedTexture* block = texts->Get(key);
        // A text that cannot be drawn is recorded as a failure, and its size is given as zero so
        // that the caller's size checks add no second message and the remaining parts are still
        // measured.
        if (block == nullptr) {
            ADD_FAILURE() << "the text \"" << text.text << "\" could not be drawn";
            return {0, 0};
        }
        return {block->width, block->height};
    }

    // A headless window of that size; its fonts live no longer than it, as the font layer does.
    void Open(const Window& window) {
        // The previous window's objects go first and in order. Assigning a new video straight away
        // would destroy the old window while the old fonts and text cache still existed.
        TearDown();
        std::string error;
        video = SdlVideo::Open({window.width, window.height, true, "dialogs"}, &error);
        // A failed ASSERT returns from this method only, which is why the test looks at video
        // again after the call.
        ASSERT_TRUE(video) << error;
        fonts = std::make_unique<FontLibrary>();
        ASSERT_TRUE(fonts->Open("", "", &error)) << error;
        // Made last, because the cache is built on both the window's renderer and the fonts.
        texts = std::make_unique<TextCache>(video->renderer(), *fonts);
    }

    void TearDown() override {
        // The reverse of the order in Open: the cache uses the fonts and the renderer, and the
        // fonts must not outlive the window. Resetting an empty pointer does nothing, so this can
        // run before the first window is opened and again after the last.
        texts.reset();
        fonts.reset();
        video.reset();
    }

    // Members are destroyed from the last to the first, so this order of declaration releases them
    // just as TearDown does.
    std::unique_ptr<SdlVideo> video;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<TextCache> texts;
};

TEST_F(DialogLayoutTest, EveryDialogKeepsItsPartsAndTextsInsideItsPanelInEveryWindowShape) {
    // The shapes run from narrow to wide: 600 / 1400 is 9:21, 540 / 960 is 9:16 and 1024 / 768 is
    // 4:3. A panel that fits one can still be too wide or too tall for another.
    const Window windows[] = {{"portrait 540x960", 540, 960}, {"tall 9:21", 600, 1400}, {"wide 4:3", 1024, 768}};
    // Each opener runs once per window on a new game, so it must set up all it needs and cannot
    // rely on an earlier row. Openers that write to the store, the clock or the database do so
    // before opening the dialog, so that the dialog finds the long values when it appears.
    const DialogCase dialogs[] = {
        {"confirm", "ConfirmPopup/Panel",
         [](GameHarness&) {
             // The callback stays empty because the question is only measured, not answered.
             Notification::Instance().Confirm([] {}, "Spend 1,250 Honey Crystals to finish the upgrade now?");
         }},
        {"settings", "SettingsPopup/Panel", [](GameHarness& game) { ASSERT_TRUE(game.Tap("SettingsButton")); }},
        {"sign-in", "SignInPopup/Panel",
         [](GameHarness& game) {
             // The sign-in dialog is reached from inside the settings, so the two taps have to
             // come in this order.
             ASSERT_TRUE(game.Tap("SettingsButton"));
             ASSERT_TRUE(game.Tap("SignInButton"));
         }},
        {"account form", "SignInForm/Panel",
         [](GameHarness& game) {
             ASSERT_TRUE(game.Tap("SettingsButton"));
             ASSERT_TRUE(game.Tap("SignInButton"));
             ASSERT_TRUE(game.Tap("SignInPopup/Panel/Button0"));
         }},
        {"information", "InfoScreen/Panel", [](GameHarness& game) { ASSERT_TRUE(game.Tap("InfoButton")); }},
        {"milestone", "MileStonePopup/Panel",
         [](GameHarness& game) {
             // The popup is switched on and its number written directly, which avoids having to
             // play up to a real milestone.
             game.Find("MileStonePopup").SetActive(true);
             game.TextOf("MileStonePopup/Panel/TreeCoin").text = "1,250";
         }},
        {"warning", "WarningPopup",
         [](GameHarness&) { Notification::Instance().Warning("You're offline, try again when back online"); }},
        {"longest warning", "WarningPopup",
         [](GameHarness&) { Notification::Instance().Warning(DataManager::kUnreadableSaveLeft); }},
        {"boosts", "BoostPopup/Panel", [](GameHarness& game) { ASSERT_TRUE(game.Tap("BoostButton")); }},
        {"offline earnings", "OfflinePopup/Panel",
         [](GameHarness& game) {
             // A large idle income and a clock moved on by 7200 seconds, which is two hours, are
             // in place before Show, so the popup has long figures to fit.
             GameManager::Instance().World().idleCash = 123456789012.0;
             game.clock.Advance(7200.0);
             OfflinePopup::Instance().Show();
         }},
        {"stored boosts", "InventoryPopup/Panel",
         [](GameHarness& game) {
             // The values are picked for their width: 86399 seconds is 23:59:59, one second short
             // of a day, and 999 is the largest count of three digits.
             Item longest;
             longest.effective = 10;
             longest.duration = 86399;
             longest.itemCount = 999;
             Inventory::Instance().Add(longest);
             ASSERT_TRUE(game.Tap("BoostButton"));
             ASSERT_TRUE(game.Tap("BoostPopup/Panel/InventoryButton"));
         }},
        {"no stored boost", "InventoryPopup/Panel",
         [](GameHarness& game) {
             // The same path as the row above without adding an item, so that the empty state of
             // the list is measured too.
             ASSERT_TRUE(game.Tap("BoostButton"));
             ASSERT_TRUE(game.Tap("BoostPopup/Panel/InventoryButton"));
         }},
        {"free crystals", "FreeCrystalPopup/Panel",
         [](GameHarness& game) { ASSERT_TRUE(game.Tap("HoneyCrystalsCounter")); }},
        {"empty fairy list", "ManagerPopup/Panel",
         [](GameHarness& game) { ASSERT_TRUE(game.Tap("Silo/ManagerSlot")); }},
        {"fairy list", "ManagerPopup/Panel",
         [](GameHarness& game) {
             // The cash is set before the taps so that both hires can be paid for, and the list
             // gets a second to finish its entrance before its button is tapped.
             GameManager::Instance().SetCash(1e6);
             GameManager::TutorialDone(5);
             ASSERT_TRUE(game.Tap("Silo/ManagerSlot"));
             game.Run(1.0);
             ASSERT_TRUE(game.Tap("ManagerPopup/Panel/HireButton"));
             ASSERT_TRUE(game.Tap("ManagerPopup/Panel/HireButton"));
         }},
        {"fairy sale", "SellManagerPopup/Panel",
         [](GameHarness& game) {
             GameManager::Instance().SetCash(1e6);
             ASSERT_TRUE(game.Tap("Silo/ManagerSlot"));
             game.Run(1.0);
             ASSERT_TRUE(game.Tap("ManagerPopup/Panel/HireButton"));
             ASSERT_TRUE(game.Tap("ManagerPopup/Panel/HireButton"));
             // The sale is opened from a row of the idle list, so there must be a hired fairy
             // before this path can be found.
             ASSERT_TRUE(game.Tap("ManagerPopup/Panel/IdleList/UnassignContent/FairyRow/UnassignLayout/SellButton"));
         }},
        {"branch upgrade", "KitchenPopup/Panel",
         [](GameHarness& game) {
             // The branch and the frame come before front() below, which must not be called on an
             // empty list.
             GameManager::Instance().UnlockKitchen();
             game.Frame();
             KitchenPopup::Instance().Show(*ProductionChain::Instance().kitchenController.front());
             KitchenPopup::Instance().SelectUpgradeStep(50);
         }},
        {"lift upgrade", "ElevatorPopup/Panel",
         [](GameHarness& game) { game.scene().FindObjectOfType<ElevatorPopup>()->Show(); }},
        {"silo upgrade", "RestaurantPopup/Panel",
         [](GameHarness& game) { game.scene().FindObjectOfType<RestaurantPopup>()->Show(); }},
        {"fairy overview", "OverviewPopup/Panel",
         [](GameHarness& game) {
             GameManager& hub = GameManager::Instance();
             hub.UnlockKitchen();
             game.Frame();
             // The profile already names the lift as its place when it is added. PlaceFairy then
             // seats the added profile, and its result is asserted so that the overview is not
             // measured with the seat left empty.
             ManagerProfile fairy;
             fairy.assign = true;
             fairy.location = Location::Elevator;
             fairy.experience = Experience::Master;
             fairy.skill = ManagerSkill::LoadExpansion;
             ASSERT_TRUE(ProductionChain::Instance().PlaceFairy(hub.AddProfile(fairy)));
             ASSERT_TRUE(game.Tap("OverviewButton"));
         }},
        {"share", "SharePopup/Panel",
         [](GameHarness& game) {
             game.store.SetFloat("TreeCount", 12345.67f);
             game.scene().FindObjectOfType<ShareScreenController>()->ShowPopup();
         }},
        {"rate us", "RateUsPopup/Panel",
         [](GameHarness& game) { game.scene().FindObjectOfType<Rating>()->Show(true); }},
        {"leaderboard", "LeaderboardPopup/Panel", [](GameHarness& game) { OpenLeaderboard(game, false); }},
        {"leaderboard name", "LeaderboardPopup/Panel", [](GameHarness& game) { OpenLeaderboard(game, true); }},
        {"sloth", "Barrier/BarrierEnabled/SlothButtons",
         [](GameHarness& game) { ShowBarrierAt(game, 24, BarrierState::Locked); }},
        {"clouds", "Barrier/BarrierDisable/LockedContent",
         [](GameHarness& game) { ShowBarrierAt(game, 25, BarrierState::Locked); }},
        {"clearing", "Barrier/BarrierDisable/ProcessContent",
         [](GameHarness& game) { ShowBarrierAt(game, 25, BarrierState::Process); }},
        {"cleared clouds", "Barrier/BarrierDisable/ClearedContent",
         [](GameHarness& game) { ShowBarrierAt(game, 25, BarrierState::Unlocked); }},
        {"badge board", "BadgeBoard/Panel",
         [](GameHarness& game) {
             game.store.SetInt("Badge2", 1);
             BadgeController::Instance().OpenBadgeBoard();
         }},
        {"badge announcement", "BadgeScreen/Panel",
         [](GameHarness&) { BadgeController::Instance().UnlockBadge(Badge::SlothMotivator); }},
        {"spin wheel", "SpinWheelScreen/Panel",
         [](GameHarness& game) {
             // The stored total is written before the screen opens, giving it a count of four
             // digits to show.
             game.store.SetInt(SpinWheelScreenController::kTotalSpinKey, 9999);
             SpinWheelScreenController::Instance().OpenScreen();
         }},
        {"spin prize", "BigPrizePopup/Panel",
         [](GameHarness& game) {
             auto* prize = game.scene().FindObjectOfType<BigPrizePopup>();
             // The reward text is set before Show, so the prize appears with its long text in
             // place.
             prize->SetRewardText("1250 Honey Crystals");
             prize->Show(BigPrizePopup::kBoostX10Picture, true);
         }},
        {"free spin offer", "FreeSpinScreen/Panel",
         [](GameHarness& game) {
             auto* offer = game.scene().FindObjectOfType<FreeSpinScreenController>();
             offer->Show();
             offer->SetTotalToucan(4);
         }},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        // One window serves all dialogs of its shape. Only the game is made anew for each of them.
        Open(window);
        ASSERT_TRUE(video);
        CanvasGeometry geometry = video->Geometry();
        const PixelRect& viewport = geometry.viewport();
        // The limit is the viewport rather than the whole window, as the canvas need not cover all
        // of it. The viewport gives a corner and a size, so right and bottom are sums.
        PixelBox canvas{static_cast<double>(viewport.x), static_cast<double>(viewport.y),
                        static_cast<double>(viewport.x + viewport.w), static_cast<double>(viewport.y + viewport.h)};
        for (const DialogCase& dialog : dialogs) {
            SCOPED_TRACE(dialog.name);
            // A new game for each dialog keeps popups, cash and stored values of one row out of
            // the next.
            GameHarness game;
            game.StartGame();
            dialog.open(game);
            // Past the pop-in: the panel at its full size.
            game.Run(1.0);
            const Node& panel = game.Find(dialog.panel);
            // A failed ASSERT in an opener leaves only that opener, so this is what stops the test
            // when the dialog did not come up.
            ASSERT_TRUE(panel.activeInHierarchy());
            PixelBox frame = OnScreen(panel, geometry);
            EXPECT_TRUE(canvas.Holds(frame)) << "the panel " << frame << " leaves the visible canvas " << canvas;

            std::vector<const Node*> shown = ShownBelow(panel);
            // With an empty list the loop below would pass without having checked anything.
            ASSERT_FALSE(shown.empty());
            for (const Node* part : shown) {
                PixelBox box = OnScreen(*part, geometry);
                // Parts at any depth are compared with the panel, not with their direct parent, so
                // a part may reach past its parent as long as it stays in the panel.
                EXPECT_TRUE(frame.Holds(box)) << part->name() << " at " << box << " leaves its panel " << frame;
                const Text* text = part->GetComponent<Text>();
                if (text == nullptr || text->text.empty()) {
                    continue;
                }
                auto [width, height] = Block(*text, geometry);
                // The text is held to its own label's rectangle, which is stricter than the panel.
                // Blocks are whole pixels, so the rectangle is rounded as well: a label 120.4
                // pixels wide admits a block of 120.
                EXPECT_LE(width, std::lround(box.right - box.left))
                    << part->name() << ": \"" << text->text << "\"";
                EXPECT_LE(height, std::lround(box.bottom - box.top)) << part->name() << ": \"" << text->text << "\"";
            }
        }
    }
}

// The rules the dialogs are built on, each on a 400 x 300 frame centred on its pivot, with
// nodes a (100 x 40), b (60 x 60) and c (20 x 20) in it.
struct RuleCase {
    const char* rule;
    // Called once the three nodes exist with their sizes. It returns the box to arrange and may
    // also move a node to another parent, as the last row does.
    std::function<LayoutBox(Node& a, Node& b, Node& c)> layout;
    // Where each node ends up in the frame's space: left, bottom, width, height.
    std::map<std::string, CanvasRect> placed;
};

TEST(LayoutBoxRules, BoxesTakeTheirMinimumAndTheFillersShareTheRest) {
    // The frame spans -200 to 200 across and -150 to 150 up, which the expected numbers follow
    // from. In the first row the column is 40 + 10 + 60 = 110 high, so it runs from 55 down to
    // -55: a has its bottom at 15 and b at -55.
    const RuleCase cases[] = {
        {"a column keeps together in the middle when nothing fills",
         [](Node& a, Node& b, Node&) { return LayoutBox::Column(10.0f, {LayoutBox::Of(a), LayoutBox::Of(b)}); },
         {{"a", {-50.0f, 15.0f, 100.0f, 40.0f}}, {"b", {-30.0f, -55.0f, 60.0f, 60.0f}}}},
        {"a filler takes the rest of the height and the whole width",
         [](Node& a, Node& b, Node&) {
             // Of the 300 in height, b takes 60 and the spacing 10, which leaves 230 for a, from
             // -80 up to 150.
             return LayoutBox::Column(10.0f, {LayoutBox::Of(a).Fill(), LayoutBox::Of(b)});
         },
         {{"a", {-200.0f, -80.0f, 400.0f, 230.0f}}, {"b", {-30.0f, -150.0f, 60.0f, 60.0f}}}},
        {"fillers share spare width by weight, with padding around the row",
         [](Node& a, Node& b, Node&) {
             // The padding leaves 360 of the width, and the minimums take 100 + 60 of that. The
             // spare 200 is shared 1 to 3, so a becomes 150 wide and b 210, while both keep their
             // own heights.
             return LayoutBox::Row(0.0f, {LayoutBox::Of(a).FillWidth(), LayoutBox::Of(b).Fill(3.0f, 0.0f)})
                 .Pad(Padding::Sides(20.0f, 0.0f));
         },
         {{"a", {-180.0f, -20.0f, 150.0f, 40.0f}}, {"b", {-30.0f, -30.0f, 210.0f, 60.0f}}}},
        {"an overlay anchors to its corners and edges, inside their padding",
         [](Node& a, Node& b, Node& c) {
             // The padding of 10 puts the right edge of a at 190 and its top at 140, hence 90 and
             // 100. An edge alone, as for c, leaves the other direction centred.
             return LayoutBox::Overlay({LayoutBox::Of(a).Align(Edge::TopRight).Pad(Padding::All(10.0f)),
                                        LayoutBox::Of(b).Align(Edge::BottomLeft), LayoutBox::Of(c).Align(Edge::Left)});
         },
         {{"a", {90.0f, 100.0f, 100.0f, 40.0f}}, {"b", {-200.0f, -150.0f, 60.0f, 60.0f}},
          {"c", {-200.0f, -10.0f, 20.0f, 20.0f}}}},
        {"springs push their neighbours apart; a gap keeps a fixed length",
         [](Node& a, Node& b, Node& c) {
             // From the top at 150, a ends at 110, the gap at 90 and b at 30. The spring takes the
             // remaining 160, which puts c on the bottom edge.
             return LayoutBox::Column(0.0f, {LayoutBox::Of(a), LayoutBox::Gap(20.0f), LayoutBox::Of(b),
                                             LayoutBox::Spring(), LayoutBox::Of(c)});
         },
         {{"a", {-50.0f, 110.0f, 100.0f, 40.0f}}, {"b", {-30.0f, 30.0f, 60.0f, 60.0f}},
          {"c", {-10.0f, -150.0f, 20.0f, 20.0f}}}},
        {"a node's box lays its own children out in its rectangle",
         [](Node& a, Node& b, Node& c) {
             // c moves under a first, because the held box is laid out in a's rectangle. Its
             // expected place is therefore in a's space: a's right edge at 100, less 5 of padding
             // and 20 of width, gives 75.
             c.SetParent(a);
             return LayoutBox::Column(0.0f, {LayoutBox::Of(a).Minimum({200.0f, 80.0f}).Holding(
                                                 LayoutBox::Of(c).Align(Edge::Right).Pad(Padding::All(5.0f))),
                                             LayoutBox::Of(b)});
         },
         {{"a", {-100.0f, -10.0f, 200.0f, 80.0f}}, {"b", {-30.0f, -70.0f, 60.0f, 60.0f}},
          {"c", {75.0f, -10.0f, 20.0f, 20.0f}}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each rule gets its own scene, so the change of parent in the last row cannot affect
        // another.
        Scene scene("Rules");
        Node* frame = scene.CreateNode("Frame");
        frame->SetSize({400.0f, 300.0f});
        std::map<std::string, Node*> nodes;
        for (auto [name, size] : {std::pair{"a", Vec2{100.0f, 40.0f}}, std::pair{"b", Vec2{60.0f, 60.0f}},
                                  std::pair{"c", Vec2{20.0f, 20.0f}}}) {
            nodes[name] = scene.CreateNode(name, frame);
            // The sizes have to be set before the layout is arranged, as the boxes take their
            // minimum from them.
            nodes[name]->SetSize(size);
        }
        c.layout(*nodes["a"], *nodes["b"], *nodes["c"]).Arrange(*frame);
        for (const auto& [name, want] : c.placed) {
            const Node& node = *nodes[name];
            CanvasRect got = CanvasRect::OfNode(node);
            Vec2 at = node.localPosition();
            // A node's rectangle is relative to its pivot, so adding its position gives the place
            // in its parent. In the first row a sits at 35 with its bottom at -20, which makes 15.
            EXPECT_FLOAT_EQ(at.x + got.left, want.left) << name;
            EXPECT_FLOAT_EQ(at.y + got.bottom, want.bottom) << name;
            EXPECT_FLOAT_EQ(got.width, want.width) << name;
            EXPECT_FLOAT_EQ(got.height, want.height) << name;
        }
    }
}

TEST(LayoutBoxRules, FitGrowsTheFrameToWhatItsBoxesNeed) {
    Scene scene("Rules");
    Node* frame = scene.CreateNode("Frame");
    Node* a = scene.CreateNode("a", frame);
    a->SetSize({100.0f, 40.0f});
    Node* b = scene.CreateNode("b", frame);
    b->SetSize({60.0f, 60.0f});
    LayoutBox column = LayoutBox::Column(10.0f, {LayoutBox::Of(*a), LayoutBox::Gap(500.0f), LayoutBox::Of(*b)})
                           .Pad(Padding::All(8.0f));
    // The height is 40 + 500 + 60, two spacings of 10 and two paddings of 8, which is 636. The
    // width is the widest node's 100 plus 16.
    EXPECT_EQ(column.MinimumSize(), (Vec2{116.0f, 636.0f})) << "a gap is length along its column only";
    // The given size is a lower bound: the width grows from the 116 needed to 300, while the
    // height of 0 gives way to 636.
    column.Fit(*frame, {300.0f, 0.0f});
    EXPECT_EQ(frame->size(), (Vec2{300.0f, 636.0f}));
    // Half the frame's height less the padding and half of a's own height gives 290, the centre of
    // a at the top of the column.
    EXPECT_FLOAT_EQ(a->localPosition().y, 318.0f - 8.0f - 20.0f);
}

TEST(LayoutBoxRules, ANodeOutsideTheFrameIsLeftWhereItIsAndNamed) {
    // Has to exist before Arrange runs, so that the message is caught.
    LogCapture log;
    Scene scene("Rules");
    Node* frame = scene.CreateNode("Frame");
    frame->SetSize({200.0f, 200.0f});
    // Created without a parent, so it is not below the frame that will lay it out.
    Node* elsewhere = scene.CreateNode("Elsewhere");
    elsewhere->SetLocalPosition({7.0f, 9.0f});
    elsewhere->SetSize({10.0f, 10.0f});
    // Fill would stretch a node inside the frame to 200 by 200, so a size still at 10 by 10 shows
    // that the layout left this one alone.
    LayoutBox::Column(0.0f, {LayoutBox::Of(*elsewhere).Fill()}).Arrange(*frame);
    EXPECT_EQ(elsewhere->localPosition(), (Vec2{7.0f, 9.0f}));
    EXPECT_EQ(elsewhere->size(), (Vec2{10.0f, 10.0f}));
    EXPECT_TRUE(log.Contains("\"Elsewhere\" is laid out in \"Frame\""));
}

}  // namespace
