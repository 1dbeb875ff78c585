#pragma once

#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"

class Node;
class Text;
struct Item;

// The boosts won and not started yet, stored by kind (a multiplier and a length) in the save's
// item list: they belong to the player, not to a world. The player starts them one at a time from
// the inventory popup; badges tell how many kinds wait.
class Inventory : public Singleton<Inventory> {
public:
    static constexpr const char* kScreenName = "BoostTreasury";
    // A used-up kind's row leaves the list before the badges count again.
    static constexpr double kIndicatorDelaySeconds = 0.5;

    // The icon of the boost kinds of one multiplier.
    struct ItemSprite {
        int effective = 0;
        std::string sprite;
    };

    // Wired by the scene builder.
    Node* popup = nullptr;
    // One row: a node carrying an InventoryItem whose references its builder wired.
    Template itemSlot;
    // The list area the rows are made in.
    Node* itemContent = nullptr;
    std::vector<ItemSprite> itemSprite;
    // Badges showing the number of kinds; each one's first child is its text.
    std::vector<Node*> indicators;
    Node* mainScreenIndecator = nullptr;
    // Raised when a stored kind's count grows: every row refreshes its count.
    Event<> onChange;
    // Raised when a row is made or used up, so that the list's view can close up.
    Event<> onListChange;

    void Awake() override;
    // Makes one row per stored kind, in list order, and shows the badges.
    void Start() override;

    // Stores a won boost kind, or adds its count to the stored kind; false (logged, nothing
    // stored) for an item that holds no boost.
    bool Add(const Item& item);
    // Drops a used-up kind; the badges follow once its row has gone.
    void Remove(const Item& item);
    // Opens (true) or closes (false) the popup.
    void Show(bool value);
    // The icon of a multiplier; empty when the table has none.
    std::string GetItemSprite(int effective) const;
    void UpdateIndicators();

    // The save's item list, reached through the save's owner each time.
    std::vector<Item>& items();
    // The stored kind of that multiplier and length, or nullptr; valid until the list changes.
    Item* Find(int effective, int duration);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void CreateInventoryItem(const Item& item);
    // Merges repeated kinds of a save and drops entries that hold no boost.
    void TidyStoredItems();
    Task UpdateIndicatorsLater();
    void ShowBadge(Node* badge, int kinds);
};
