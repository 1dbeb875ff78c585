/*
 * Keeps a reward button closed for a set time after each use, and stores when that time began so
 * that the wait can be resumed. Press calls StartTimer, which writes the time stamp and starts
 * Countdown; when that runs out, Open deletes the stamp and enables the button. Start and a return
 * from the background go through Restore, which works out the rest from the same stamp.
 */
#include "rewards/GetItFreeButton.h"

#include <algorithm>

#include "economy/GameUtilities.h"
#include "platform/engine/Button.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/store/PreferenceStore.h"
#include "rewards/ButtonEnableDisable.h"

void GetItFreeButton::Awake() {
    if (GetITFreeButton != nullptr) {
        GetITFreeButton->onClick.Subscribe(*this, [this] { Press(); });
    }
}

void GetItFreeButton::Start() { Restore(); }

void GetItFreeButton::OnApplicationPause(bool paused) {
    // The countdown stood still in the background; the stored start says how much is really left.
    if (!paused && isCoolingDown()) {
        Restore();
    }
}

void GetItFreeButton::StartTimer() {
    if (store != nullptr && clock != nullptr) {
        store->SetString(key, GameUtilities::DateTime::Now(*clock));
    }
    if (look != nullptr) {
        look->DisableButton();
    }
    // Stopped first, so that only one countdown writes the label and calls Open.
    countdown.Stop();
    countdown = StartTask(Countdown(TotalDisableSeconds));
}

void GetItFreeButton::Press() {
    if (isCoolingDown()) {
        return;
    }
    // The cool-down begins before the action, so that a press made while the action runs finds it
    // already running.
    StartTimer();
    if (freeAction) {
        freeAction();
    }
}

void GetItFreeButton::Restore() {
    countdown.Stop();
    if (store == nullptr || clock == nullptr || !store->HasKey(key)) {
        Open();
        return;
    }
    // A stamp in the future (the device clock was set back) counts as just pressed: the cool-down
    // never runs longer than its full length.
    int elapsed = std::max(0, GameUtilities::DateTime::Offline(store->GetString(key), *clock));
    // With a length of 600 s, a stamp 250 s old leaves 350 s, and one 600 s old opens the button.
    // The stamp stays as it was, so a later restore measures from the same press.
    if (elapsed >= TotalDisableSeconds) {
        Open();
        return;
    }
    if (look != nullptr) {
        look->DisableButton();
    }
    countdown = StartTask(Countdown(TotalDisableSeconds - elapsed));
}

void GetItFreeButton::Open() {
    if (store != nullptr) {
        store->DeleteKey(key);
    }
    if (look != nullptr) {
        look->EnableButton();
    }
    if (buttonText != nullptr) {
        GameUtilities::String::ToText(*buttonText, kReadyLabel);
    }
}

Task GetItFreeButton::Countdown(int seconds) {
    while (seconds > 0) {
        if (buttonText != nullptr) {
            GameUtilities::String::ToText(*buttonText, GameUtilities::DateTime::Convert(seconds));
        }
        co_await Wait(1.0);
        --seconds;
    }
    Open();
}

void GetItFreeButton::RequiredFields(Wiring& wiring) const {
    wiring.Need("GetITFreeButton", GetITFreeButton)
        .Need("buttonText", buttonText)
        .Need("store", store)
        .Need("clock", clock)
        .Need("key", !key.empty())
        .Need("freeAction", static_cast<bool>(freeAction));
}
