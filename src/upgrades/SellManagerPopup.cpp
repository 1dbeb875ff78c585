/*
 * Shows one fairy with its price and skill, and holds two callbacks that carry out its sale. Show
 * stores the callbacks, Sell runs one of them and Cancel empties both and hides the panel. The
 * half-price sale runs at once, while the full-price one waits for a video callback that may come
 * much later, so it looks up the popup and the pending sale again at that moment.
 */
#include "upgrades/SellManagerPopup.h"

#include <string>
#include <utility>

#include "economy/ArtName.h"
#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "online/AdController.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "platform/engine/WeakRef.h"
#include "shell/SoundManager.h"
#include "upgrades/FairyTexts.h"

void SellManagerPopup::Show(int profileId, std::function<void()> sellHalf, std::function<void()> sellFull) {
    // An unknown profile leaves at once, so the pending sales and the panel stay as they were.
    const ManagerProfile* fairy = GameManager::Instance().Profile(profileId);
    if (fairy == nullptr) {
        return;
    }
    onSellHalf = std::move(sellHalf);
    onSellFull = std::move(sellFull);
    GameProcess& process = GameProcess::Instance();
    if (skillIamge != nullptr) {
        skillIamge->sprite = ArtName(process.GetManagerSkillSprite(fairy->skill, true));
    }
    if (avatarImage != nullptr) {
        avatarImage->sprite = ArtName(process.GetManagerAvatarSprite(fairy->experience));
    }
    if (price != nullptr) {
        // This is the full price; the half-price amount is not worked out here.
        GameUtilities::String::ToText(*price, GameUtilities::Currencies::Convert(fairy->price));
    }
    if (experience != nullptr) {
        experience->color = process.GetManagerTextColor(fairy->experience);
        experience->outlineColor = process.GetManagerBorderColor(fairy->experience);
        GameUtilities::String::ToText(*experience, RankName(fairy->experience));
    }
    if (duration != nullptr) {
        int seconds = process.GetManagerSkillDuration(fairy->experience, fairy->skill);
        GameUtilities::String::ToText(*duration, "Magic Duration: " + GameUtilities::DateTime::Convert(seconds));
    }
    if (effective != nullptr) {
        int strength = process.GetManagerSkillEffective(fairy->experience, fairy->skill);
        GameUtilities::String::ToText(*effective, EffectText(fairy->skill, strength, EffectWording::Sale));
    }
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
    // Opened last, once the texts and pictures describe this fairy.
    SetShown(popup, true);
}

void SellManagerPopup::Sell(bool value) {
    if (!value) {
        // Taken out first: Cancel forgets it.
        std::function<void()> sale = onSellHalf;
        // Calling an empty std::function throws, and it is empty after Cancel or before the first
        // Show.
        if (sale) {
            sale();
        }
        Cancel();
        return;
    }
    // The popup may be destroyed before the gate or the video finishes. The weak reference then
    // yields null and the callback does nothing, where a captured this would dangle.
    WeakRef<SellManagerPopup> self(this);
    GameManager::Instance().ShowSponserScreen([self] {
        AdController::Instance().ShowRewardVideoAd([self] {
            if (SellManagerPopup* confirmation = self.Get()) {
                confirmation->SellFullAfterVideo();
            }
        });
    });
}

void SellManagerPopup::SellFullAfterVideo() {
    // Read only now, so a Cancel during the video leaves nothing to sell. The copy keeps the
    // callable alive even if the sale itself leads to Cancel.
    std::function<void()> sale = onSellFull;
    if (sale) {
        sale();
    }
    Cancel();
}

void SellManagerPopup::Cancel() {
    onSellHalf = nullptr;
    onSellFull = nullptr;
    SetShown(popup, false);
}

void SellManagerPopup::RequiredFields(Wiring& wiring) const {
    wiring.Need("price", price)
        .Need("duration", duration)
        .Need("effective", effective)
        .Need("experience", experience)
        .Need("skillIamge", skillIamge)
        .Need("avatarImage", avatarImage)
        .Need("popup", popup);
}
