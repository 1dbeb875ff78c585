/*
 * Holds the won boosts in the save's list and keeps popup rows and count badges in step with it.
 * Start tidies the saved list, then makes a row per kind. Add either grows the count of a stored
 * kind and raises onChange, or stores a new kind and makes its row. Remove erases a kind at once,
 * while the badges follow after a delay. The entries live in the save, so rows find them by
 * multiplier and length instead of holding pointers.
 */
#include "rewards/Inventory.h"

#include <algorithm>
#include <limits>

#include "economy/Database.h"
#include "hub/DataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "economy/GameUtilities.h"
#include "rewards/InventoryItem.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kScreenClass = "Boost";
constexpr const char* kPopupSound = "Popup";

// An entry counts only with all three values above zero; the overflow test in Add relies on the
// positive count.
bool HoldsABoost(const Item& item) { return item.effective > 0 && item.duration > 0 && item.itemCount > 0; }

bool SameKind(const Item& a, const Item& b) { return a.effective == b.effective && a.duration == b.duration; }

}  // namespace

void Inventory::Awake() { KeepFirstInstance(); }

void Inventory::Start() {
    // Tidied before the rows are made, since a kind stored twice would get two rows that both show
    // the first entry's count.
    TidyStoredItems();
    for (const Item& item : items()) {
        CreateInventoryItem(item);
    }
    UpdateIndicators();
}

std::vector<Item>& Inventory::items() { return DataManager::Instance().database.item; }

Item* Inventory::Find(int effective, int duration) {
    std::vector<Item>& stored = items();
    auto found = std::find_if(stored.begin(), stored.end(), [effective, duration](const Item& item) {
        return item.effective == effective && item.duration == duration;
    });
    return found != stored.end() ? &*found : nullptr;
}

bool Inventory::Add(const Item& item) {
    if (!HoldsABoost(item)) {
        Log::Get().error("A won boost of x{0} for {1} s, {2} of them, holds no boost; nothing was stored",
                         item.effective, item.duration, item.itemCount);
        return false;
    }
    if (Item* stored = Find(item.effective, item.duration)) {
        // Written as a subtraction because the sum itself could overflow: with 2147483640 stored,
        // 7 more still fit and 8 are refused whole.
        if (stored->itemCount > std::numeric_limits<int>::max() - item.itemCount) {
            Log::Get().error("{0} more boosts of x{1} for {2} s do not fit beside the {3} stored; nothing was stored",
                             item.itemCount, item.effective, item.duration, stored->itemCount);
            return false;
        }
        stored->itemCount += item.itemCount;
        onChange.Invoke();
        return true;
    }
    // Stored before the row is made, because the row's Init looks its count up through Find.
    items().push_back(item);
    CreateInventoryItem(item);
    UpdateIndicators();
    return true;
}

void Inventory::Remove(const Item& item) {
    std::vector<Item>& stored = items();
    // The argument must not refer to an entry of this list, as remove_if moves entries while it
    // still compares with it; InventoryItem::Use passes a copy.
    stored.erase(std::remove_if(stored.begin(), stored.end(), [&item](const Item& held) { return SameKind(held, item); }),
                 stored.end());
    onListChange.Invoke();
    StartTask(UpdateIndicatorsLater());
}

Task Inventory::UpdateIndicatorsLater() {
    co_await Wait(kIndicatorDelaySeconds);
    UpdateIndicators();
}

void Inventory::Show(bool value) {
    if (value) {
        if (SoundManager* sound = SoundManager::TryInstance()) {
            sound->Play(kPopupSound);
        }
        Tracking::Instance().ScreenVisit(kScreenName, kScreenClass);
    }
    if (popup != nullptr) {
        popup->SetActive(value);
    }
    if (!value) {
        Tracking::Instance().InteractionEvent("ClosePopup", kScreenName);
    }
}

std::string Inventory::GetItemSprite(int effective) const {
    auto found = std::find_if(itemSprite.begin(), itemSprite.end(),
                              [effective](const ItemSprite& entry) { return entry.effective == effective; });
    return found != itemSprite.end() ? found->sprite : std::string();
}

void Inventory::UpdateIndicators() {
    // Counts kinds, not boosts: three x2 boosts of 60 s and one x5 boost of 60 s show 2.
    int kinds = static_cast<int>(items().size());
    for (Node* badge : indicators) {
        ShowBadge(badge, kinds);
    }
    ShowBadge(mainScreenIndecator, kinds);
}

void Inventory::ShowBadge(Node* badge, int kinds) {
    if (badge == nullptr) {
        return;
    }
    badge->SetActive(kinds >= 1);
    Node* label = badge->GetChild(0);
    if (kinds >= 1 && label != nullptr) {
        GameUtilities::String::ToText(label->GetComponent<Text>(), std::to_string(kinds));
    }
}

void Inventory::CreateInventoryItem(const Item& item) {
    // Without a template or a list area the boosts are still stored and counted, only not listed.
    if (!itemSlot || itemContent == nullptr) {
        return;
    }
    Node* row = itemSlot.Instantiate(*itemContent);
    InventoryItem* view = row != nullptr ? row->GetComponent<InventoryItem>() : nullptr;
    if (view == nullptr) {
        Log::Get().error("The inventory's row template made no row; the x{0} boosts are stored but not listed",
                         item.effective);
        return;
    }
    view->Init(item);
    onListChange.Invoke();
}

void Inventory::TidyStoredItems() {
    std::vector<Item>& stored = items();
    std::vector<Item> tidy;
    for (const Item& item : stored) {
        if (!HoldsABoost(item)) {
            Log::Get().warn("A stored boost of x{0} for {1} s, {2} of them, holds no boost and is dropped",
                            item.effective, item.duration, item.itemCount);
            continue;
        }
        auto same = std::find_if(tidy.begin(), tidy.end(), [&item](const Item& kept) { return SameKind(kept, item); });
        if (same == tidy.end()) {
            tidy.push_back(item);
        } else if (same->itemCount <= std::numeric_limits<int>::max() - item.itemCount) {
            same->itemCount += item.itemCount;
        } else {
            // Add refuses a count that does not fit, but both entries here are already stored, so
            // the merged count stops at the largest int.
            same->itemCount = std::numeric_limits<int>::max();
        }
    }
    // Replaces the whole list, so a pointer got from Find before this is no longer valid. Each
    // kind keeps the place of its first entry.
    stored = std::move(tidy);
}

void Inventory::RequiredFields(Wiring& wiring) const {
    wiring.Need("popup", popup)
        .Need("itemSlot", static_cast<bool>(itemSlot))
        .Need("itemContent", itemContent)
        .Need("mainScreenIndecator", mainScreenIndecator);
}
