/*
 * Shows one stored boost kind as a row and starts its boosts on request. Init copies the kind,
 * subscribes to the inventory's onChange and draws the row; the count shown is looked up in the
 * inventory each time, not taken from the copy. Use starts a boost and lowers the stored count,
 * and with the last one it removes the kind and destroys the row.
 */
#include "rewards/InventoryItem.h"

#include <string>

#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/BoostManager.h"
#include "rewards/Inventory.h"
#include "shell/Tracking.h"

void InventoryItem::Init(const Item& item) {
    // Drops an earlier subscription, so that a second Init does not leave the row listening twice.
    StopFollowing();
    kind = item;
    changeToken = Inventory::Instance().onChange.Subscribe(*this, [this] { UpdateItemCount(); });
    following = true;
    Display();
}

void InventoryItem::Display() {
    if (!kind) {
        return;
    }
    GameUtilities::String::ToText(itemValue, std::to_string(kind->effective) + "x Boost For " +
                                                 GameUtilities::DateTime::Convert(kind->duration));
    if (itemIcon != nullptr) {
        std::string sprite = Inventory::Instance().GetItemSprite(kind->effective);
        // A multiplier without an icon shows none rather than another kind's.
        itemIcon->sprite = sprite;
        itemIcon->node()->SetActive(!sprite.empty());
    }
    UpdateItemCount();
}

void InventoryItem::UpdateItemCount() {
    const Item* stored = kind ? Inventory::Instance().Find(kind->effective, kind->duration) : nullptr;
    GameUtilities::String::ToText(itemCount, stored != nullptr ? "Left: " + std::to_string(stored->itemCount) : "");
}

void InventoryItem::Use() {
    if (!kind) {
        return;
    }
    Inventory& inventory = Inventory::Instance();
    Item* stored = inventory.Find(kind->effective, kind->duration);
    if (stored == nullptr || !GameManager::Instance().HasWorld()) {
        Log::Get().error("The x{0} boost of {1} s is not stored or there is no world to run it; nothing was started",
                         kind->effective, kind->duration);
        return;
    }
    Boost boost;
    boost.duration = stored->duration;
    boost.remaining = stored->duration;
    boost.effective = stored->effective;
    // The stored entry is read again after these two calls, so neither may add or remove kinds in
    // the list.
    BoostManager::Instance().AddBoostItem(boost);
    Tracking::Instance().ClickItemEvent("ActivateTreasury", itemValue != nullptr ? itemValue->text : "");
    if (stored->itemCount <= 1) {
        // Copied because Remove erases the very entry this pointer leads to while comparing with
        // its argument.
        Item used = *stored;
        StopFollowing();
        kind.reset();
        inventory.Remove(used);
        node()->Destroy();
    } else {
        stored->itemCount -= 1;
    }
    // After the last boost the kind is empty, so this clears the label; otherwise it shows the
    // lowered count.
    UpdateItemCount();
}

void InventoryItem::StopFollowing() {
    if (!following) {
        return;
    }
    following = false;
    if (Inventory* inventory = Inventory::TryInstance()) {
        inventory->onChange.Unsubscribe(changeToken);
    }
}

void InventoryItem::RequiredFields(Wiring& wiring) const {
    wiring.Need("itemCount", itemCount).Need("itemValue", itemValue).Need("itemIcon", itemIcon);
}
