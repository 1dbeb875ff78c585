/*
 * Sets up the shared parts of the buy and claim buttons: the enabled and grey looks, and the
 * cool-down of a free claim. The look is made first, because the cool-down keeps a pointer to it.
 */
#include "content/ButtonLooks.h"

#include <utility>

#include "content/Palette.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "rewards/ButtonEnableDisable.h"
#include "rewards/GetItFreeButton.h"

ButtonEnableDisable* EnableDisableLooks(Button& button, const std::string& enabledSprite,
                                        const std::vector<Text*>& labels) {
    auto* look = button.node()->AddComponent<ButtonEnableDisable>();
    look->imageDatas = {{button.node()->GetComponent<Image>(), enabledSprite, kDisabledButton}};
    for (Text* label : labels) {
        // Null labels are left out, so callers can pass an optional one unchecked.
        if (label != nullptr) {
            look->textDatas.push_back({label, Palette::kWhite, kDisabledLabel});
        }
    }
    return look;
}

GetItFreeButton* FreeClaimCooldown(Node& service, const std::string& name, Button& button, ButtonEnableDisable& look,
                                   FreeClaim claim, PreferenceStore* store, const Clock* clock) {
    auto* cooldown = service.AddChild(name)->AddComponent<GetItFreeButton>();
    cooldown->TotalDisableSeconds = claim.cooldownSeconds;
    cooldown->key = std::move(claim.key);
    // Button and look are kept as pointers and must outlive the cool-down.
    cooldown->GetITFreeButton = &button;
    cooldown->look = &look;
    Node* label = button.node()->FindPath("Label");
    // Without a "Label" child the cool-down gets no text.
    cooldown->buttonText = label != nullptr ? label->GetComponent<Text>() : nullptr;
    cooldown->store = store;
    cooldown->clock = clock;
    cooldown->freeAction = std::move(claim.action);
    return cooldown;
}
