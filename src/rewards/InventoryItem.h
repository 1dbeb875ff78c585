#pragma once

#include <optional>

#include "economy/Database.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Event.h"

class Image;
class Text;

// One row of the inventory: a stored boost kind, how many are left, and the button that starts
// one. It names its kind by multiplier and length and finds the stored entry each time.
class InventoryItem : public Controller {
public:
    // Wired by the row's builder.
    Text* itemCount = nullptr;
    Text* itemValue = nullptr;
    Image* itemIcon = nullptr;

    // Shows that kind and follows its count.
    void Init(const Item& item);
    void Display();
    void UpdateItemCount();
    // Starts one boost of the kind in the boost service and uses it up.
    void Use();

    // The kind shown; empty once used up.
    const std::optional<Item>& item() const { return kind; }

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void StopFollowing();

    std::optional<Item> kind;
    Event<>::Token changeToken;
    bool following = false;
};
