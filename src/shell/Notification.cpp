/*
 * Shows warnings at once and holds one question at a time, with the action that a yes will run.
 * Confirm stores the action and opens the panel; Apply runs it and then closes through Cancel,
 * while Cancel alone drops it unrun. The two tracking methods only report and leave the stored
 * action and the panel as they are.
 */
#include "shell/Notification.h"

#include <utility>

#include "economy/GameUtilities.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {
constexpr const char* kConfirmScreen = "ConfirmHoneyCrystalSpentPopup";
constexpr const char* kConfirmEvent = "ConfirmCrystals";
}  // namespace

void Notification::Awake() { KeepFirstInstance(); }

void Notification::Warning(const std::string& text) {
    if (warningPopup == nullptr || warning == nullptr) {
        return;
    }
    warningPopup->SetActive(false);
    GameUtilities::String::ToText(*warning, text);
    warningPopup->SetActive(true);
}

void Notification::Confirm(std::function<void()> action, const std::string& text) {
    // Replaces the action of a question still unanswered, which then never runs. An empty function
    // is accepted: Apply skips it and just closes the question.
    done = std::move(action);
    if (confirm != nullptr) {
        GameUtilities::String::ToText(*confirm, text);
    }
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
    if (confirmPopup != nullptr) {
        confirmPopup->SetActive(true);
    }
    Tracking::Instance().ScreenVisit(kConfirmScreen, "Popups");
}

void Notification::Apply() {
    // Taken out first: the action may ask a new question, which Cancel then closes as well.
    std::function<void()> action = std::move(done);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly
    // before the action runs.
    done = nullptr;
    if (action) {
        action();
    }
    Cancel();
    Tracking::Instance().ClickItemEvent(kConfirmEvent, "Yes");
}

void Notification::Cancel() {
    done = nullptr;
    if (confirmPopup != nullptr) {
        confirmPopup->SetActive(false);
    }
}

void Notification::TrackNo() { Tracking::Instance().ClickItemEvent(kConfirmEvent, "No"); }

void Notification::ClosePopupEventTrack() { Tracking::Instance().InteractionEvent("ClosePopup", kConfirmScreen); }

void Notification::RequiredFields(Wiring& wiring) const {
    wiring.Need("warningPopup", warningPopup).Need("warning", warning).Need("confirmPopup", confirmPopup).Need("confirm", confirm);
}
