/*
 * Plays through the boost inventory from winning an item to using it up. Items are added through
 * Inventory, listed as rows in its popup, counted on two badges, and turned into running boosts by
 * a tap on a row's button. The tests compare three places that must agree: the saved item list,
 * the running boosts and the visible rows. Scene changes such as a row leaving need a frame or a
 * short run before they can be seen, so the order of taps, frames and checks matters.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/Inventory.h"
#include "rewards/InventoryItem.h"

namespace {

constexpr const char* kPopup = "InventoryPopup";
constexpr const char* kRows = "InventoryPopup/Panel/ItemList/ItemContent";
constexpr const char* kMainBadge = "Footer/BoostButton/InventoryBadge";
constexpr const char* kOpenerBadge = "BoostPopup/Panel/InventoryButton/InventoryBadge";

// Effective is the multiplier and duration is in seconds: Won(2, 1800) is listed as "2x Boost For
// 30m".
Item Won(int effective, int duration, int count = 1) {
    Item item;
    item.effective = effective;
    item.duration = duration;
    item.itemCount = count;
    return item;
}

class InventoryTest : public ::testing::Test {
protected:
    Inventory& inventory() { return Inventory::Instance(); }
    // Looked up on each call, so it also reaches the right list after a restart.
    std::vector<Item>& stored() { return DataManager::Instance().database.item; }
    std::vector<Boost>& running() { return GameManager::Instance().World().boost.boosts; }

    // The rows listing a kind, in list order.
    std::vector<Node*> Rows() {
        std::vector<Node*> rows;
        for (Node* child : game.Find(kRows).children()) {
            InventoryItem* item = child->GetComponent<InventoryItem>();
            // Leaves out children that are not item rows, rows with no item set, and used rows
            // that wait to be freed at the end of the frame.
            if (item != nullptr && item->item() && !child->isDestroying()) {
                rows.push_back(child);
            }
        }
        return rows;
    }
    static std::string TextIn(Node* row, const char* part) { return row->FindPath(part)->GetComponent<Text>()->text; }

    // The badge is shown and counts that many kinds; 0: hidden.
    void ExpectBadges(int kinds) {
        for (const char* badge : {kMainBadge, kOpenerBadge}) {
            SCOPED_TRACE(badge);
            Node& node = game.Find(badge);
            EXPECT_EQ(node.activeSelf(), kinds >= 1);
            // A hidden badge has no count worth checking, so the text is read only when at least
            // one kind is left.
            if (kinds >= 1) {
                EXPECT_EQ(game.TextOf(std::string(badge) + "/Count").text, std::to_string(kinds));
            }
        }
    }

    // From the footer's boost button through the boost popup, as the player goes.
    void OpenThroughTheBoostPopup() {
        // A failed ASSERT leaves only this helper, not the test that called it. The runs after
        // each tap give the popup time to open before the next tap.
        ASSERT_TRUE(game.Tap("BoostButton"));
        game.Run(1.0);
        ASSERT_TRUE(game.Tap("BoostPopup/Panel/InventoryButton"));
        game.Run(1.0);
        ASSERT_TRUE(game.Shows(kPopup));
    }

    GameHarness game;
};

TEST_F(InventoryTest, TheSameKindWonTwiceIsOneRowWithTwoLeftAndTheBadgeCountsKinds) {
    game.StartGame();
    ExpectBadges(0);
    EXPECT_TRUE(inventory().Add(Won(2, 1800)));
    // Same multiplier and same length make one kind, so this raises the count instead of adding a
    // row.
    EXPECT_TRUE(inventory().Add(Won(2, 1800)));
    OpenThroughTheBoostPopup();
    std::vector<Node*> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TextIn(rows[0], "ItemValue"), "2x Boost For 30m");
    EXPECT_EQ(TextIn(rows[0], "ItemCount"), "Left: 2");
    EXPECT_FALSE(game.Shows(std::string(kRows) + "/Empty"));
    ExpectBadges(1);
    std::vector<AnalyticsEvent> visits = game.Events("screen_view");
    ASSERT_FALSE(visits.empty());
    EXPECT_EQ(GameHarness::Parameter(visits.back(), "screen_name"), "BoostTreasury");

    // Another multiplier is a new kind. It is listed at once in the open popup, and the badge says
    // 2 for the kinds, not 5 for the items.
    EXPECT_TRUE(inventory().Add(Won(4, 1800, 3)));
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(TextIn(Rows()[1], "ItemCount"), "Left: 3");
    ExpectBadges(2);
}

TEST_F(InventoryTest, TwoLengthsOfOneMultiplierStartAsOneRunningBoostAndTheirRowsGo) {
    game.StartGame();
    inventory().Add(Won(2, 1800));
    inventory().Add(Won(2, 600));
    OpenThroughTheBoostPopup();
    std::vector<Node*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(TextIn(rows[1], "ItemValue"), "2x Boost For 10m");
    // Clears what was recorded so far, so only events from the two uses remain.
    game.analytics.events.clear();

    ASSERT_TRUE(game.Tap(std::string(kRows) + "/InventoryItem/UseButton"));
    // Lets the used row leave, so that the same path reaches the next row.
    game.Frame();
    ASSERT_EQ(Rows().size(), 1u);
    ASSERT_TRUE(game.Tap(std::string(kRows) + "/InventoryItem/UseButton"));
    ASSERT_EQ(running().size(), 1u);
    EXPECT_EQ(running()[0].effective, 2);
    // Equal multipliers share one running entry and their times add up: 1800 + 600 = 2400.
    EXPECT_EQ(running()[0].remaining, 2400);
    EXPECT_EQ(running()[0].duration, 1800) << "the running entry keeps its first length";
    EXPECT_TRUE(stored().empty());
    std::vector<AnalyticsEvent> used = game.Events("ActivateTreasury");
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(GameHarness::Parameter(used[0], "item_name"), "2x Boost For 30m");
    EXPECT_EQ(GameHarness::Parameter(used[1], "item_name"), "2x Boost For 10m");

    game.Frame();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(game.Shows(std::string(kRows) + "/Empty"));
    EXPECT_TRUE(game.Find(kMainBadge).activeSelf()) << "the badge waits for the row to leave";
    // The badges are brought up to date only after this delay, which is why the main one was still
    // visible just before.
    game.Run(Inventory::kIndicatorDelaySeconds);
    ExpectBadges(0);
}

TEST_F(InventoryTest, UsingOneOfSeveralLeavesTheRestAndTheyOutlastARestart) {
    game.StartGame();
    inventory().Add(Won(10, 900, 2));
    inventory().Add(Won(3, 60));
    OpenThroughTheBoostPopup();
    ASSERT_TRUE(game.Tap(std::string(kRows) + "/InventoryItem/UseButton"));
    // Only the count drops, from 2 to 1; the row stays because one item is left.
    EXPECT_EQ(TextIn(Rows()[0], "ItemCount"), "Left: 1");
    ASSERT_EQ(running().size(), 1u);
    EXPECT_EQ(running()[0].effective, 10);

    game.Restart();
    game.StartGame();
    // Fetched again, since nodes from before the restart are gone. The rows are there even though
    // the popup has not been opened.
    std::vector<Node*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(TextIn(rows[0], "ItemValue"), "10x Boost For 15m");
    EXPECT_EQ(TextIn(rows[0], "ItemCount"), "Left: 1");
    EXPECT_EQ(TextIn(rows[1], "ItemValue"), "3x Boost For 1m");
    ExpectBadges(2);
    // A x3 boost has no icon of its own.
    EXPECT_FALSE(rows[1]->FindPath("Icon")->activeSelf());
    EXPECT_TRUE(rows[0]->FindPath("Icon")->activeSelf());
    EXPECT_EQ(rows[0]->FindPath("Icon")->GetComponent<Image>()->sprite, "boost_x10");
}

TEST_F(InventoryTest, AWonItemThatHoldsNoBoostIsRefusedAndASavedOneIsDropped) {
    game.SeedSave([](Database& database) {
        // The first and third entries are the same kind and merge to 1 + 2 = 3. The second has no
        // length and the last has no items, so both are dropped while loading.
        database.item = {Won(2, 1800, 1), Won(2, 0, 4), Won(2, 1800, 2), Won(4, 600, 0)};
    });
    game.StartGame();
    ASSERT_EQ(stored().size(), 1u) << "repeated kinds merge, empty ones go";
    EXPECT_EQ(stored()[0].itemCount, 3);
    // Each item breaks one rule: no count, no multiplier, a negative length, a negative count. The
    // first and last match the stored kind, so merging the -1 would show up as 2 instead of 3.
    for (const Item& bad : {Won(2, 1800, 0), Won(0, 1800), Won(2, -5), Won(2, 1800, -1)}) {
        EXPECT_FALSE(inventory().Add(bad));
    }
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].itemCount, 3);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(TextIn(Rows()[0], "ItemCount"), "Left: 3");
}

TEST_F(InventoryTest, ThePopupClosesByItsButtonTheDimAndBack) {
    game.StartGame();
    const std::vector<std::pair<const char*, std::function<bool()>>> ways = {
        {"button", [this] { return game.Tap(std::string(kPopup) + "/Panel/CloseButton"); }},
        {"dim", [this] { return game.TapAt({30.0f, 30.0f}) == &game.Find(std::string(kPopup) + "/Dim"); }},
        {"Back", [this] { return game.Back(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        OpenThroughTheBoostPopup();
        ASSERT_TRUE(close());
        game.Frame();
        EXPECT_FALSE(game.Shows(kPopup));
        EXPECT_TRUE(game.Shows("BoostPopup")) << "back to the boosts it was opened from";
        // Closes the boost popup as well, so the next way starts from the hub again.
        ASSERT_TRUE(game.Back());
        game.Frame();
    }
}

}  // namespace
