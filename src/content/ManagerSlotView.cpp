#include "content/TreeParts.h"

#include <string>

#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "managers/ManagerController.h"

// An empty fairy seat, and the fairy shown once one is assigned.
ManagerController* ManagerSlot(Node& parent, Vec2 position) {
    Button* seat = ViewKit::PushButton(parent, "ManagerSlot", "ui/button_round", position, {104.0f, 104.0f});
    auto* slot = seat->node()->AddComponent<ManagerController>();
    Node* empty = ViewKit::Group(*seat->node(), "EmptyManager", {}, {104.0f, 104.0f}, ViewKit::kCentre);
    ViewKit::OutlinedLabel(*empty, "Plus", "+", {0.0f, 4.0f}, {90.0f, 90.0f}, 64.0f);
    Image* fairy = ViewKit::Sprite(*seat->node(), "Fairy", "fairy_junior", {0.0f, 6.0f}, {124.0f, 124.0f});
    fairy->node()->SetActive(false);
    slot->emptyManager = empty;
    slot->targetManager = fairy->node();
    return slot;
}
