/*
 * Fills and runs one badge announcement: SetScreen sets its pictures, ClickOnOkayButton its
 * confirming action, and the brag button derives the shared name from the badge picture, so
 * SetScreen has to come first.
 */
#include "world/BadgeScreenController.h"

#include <cctype>

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

void BadgeScreenController::OnEnable() {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("SpinWin");
    }
}

void BadgeScreenController::SetScreen(const std::string& achievement, const std::string& badge) {
    if (AchievementImage != nullptr) {
        AchievementImage->sprite = achievement;
    }
    if (BadgeImage != nullptr) {
        BadgeImage->sprite = badge;
    }
}

void BadgeScreenController::ClickOnOkayButton(std::function<void()> cb) {
    if (OkayButton == nullptr) {
        return;
    }
    // Without this, setting an action twice would run both on one tap.
    OkayButton->onClick.Clear();
    OkayButton->onClick.Subscribe(std::move(cb));
}

void BadgeScreenController::ClickOnBragButton() {
    Tracking::Instance().ClickItemEvent("ClickShare", "AchievementBrag");
    if (bragBadge && BadgeImage != nullptr) {
        bragBadge(PictureName(BadgeImage->sprite));
    }
}

std::string BadgeScreenController::PictureName(const std::string& sprite) {
    // Without a slash the whole string is the stem; "badges/cloud_scatter" leaves "cloud_scatter",
    // which becomes "CloudScatter".
    std::size_t slash = sprite.rfind('/');
    std::string stem = slash == std::string::npos ? sprite : sprite.substr(slash + 1);
    std::string name;
    bool wordStart = true;
    for (char c : stem) {
        if (c == '_') {
            wordStart = true;
            continue;
        }
        // toupper is undefined for negative values, which a plain char can hold.
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name;
}

void BadgeScreenController::RequiredFields(Wiring& wiring) const {
    wiring.Need("AchievementImage", AchievementImage).Need("BadgeImage", BadgeImage).Need("OkayButton", OkayButton);
}
