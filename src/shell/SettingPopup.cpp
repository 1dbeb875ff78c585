/*
 * Opens and closes the settings screen, paints its two switches, offers the sign-in and opens the
 * legal pages, reporting each action to Tracking. MusicChange and SoundChange only show and report
 * a state: SoundManager holds the saved flags and the channels, and calls them with the muted
 * value. The views are checked before use, so one that is not wired is skipped.
 */
#include "shell/SettingPopup.h"

#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/system/SystemServices.h"
#include "shell/PageViewer.h"
#include "shell/PopupController.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {
constexpr const char* kScreen = "Settings";

// The game's own account service is the one it signs in with on every platform.
constexpr const char* kSignInMessage = "Sign In with your Quillfern account to save your progress for later";
}  // namespace

void SettingPopup::Show(bool value) {
    if (value) {
        // The screen also opens in a scene without a sound manager, just silently.
        if (SoundManager* sound = SoundManager::TryInstance()) {
            sound->Play("Popup");
        }
        Tracking::Instance().ScreenVisit(kScreen, kScreen);
    } else {
        Tracking::Instance().InteractionEvent("ClosePopup", kScreen);
    }
    if (popup != nullptr) {
        popup->SetActive(value);
    }
}

void SettingPopup::MusicChange(bool value) {
    ShowSwitch(music_On, music_Off, value);
    Tracking::Instance().ClickItemEvent("Music", value ? "On" : "Off");
}

void SettingPopup::SoundChange(bool value) {
    ShowSwitch(sound_On, sound_Off, value);
    Tracking::Instance().ClickItemEvent("Sound", value ? "On" : "Off");
}

void SettingPopup::ShowSwitch(Image* onButton, Image* offButton, bool muted) const {
    // Each button has a lit and an unlit sprite, and one of the pair is lit at a time: muted gives
    // on_off and off_on, not muted gives on_on and off_off.
    if (onButton != nullptr) {
        onButton->sprite = muted ? on_off : on_on;
    }
    if (offButton != nullptr) {
        offButton->sprite = muted ? off_on : off_off;
    }
}

void SettingPopup::ClickOnSignIn() {
    // Reported before the popup is looked for, so the press counts even when no offer can be
    // shown.
    Tracking::Instance().ClickItemEvent("Links", "Sign_In");
    if (signinPopup == nullptr) {
        return;
    }
    signinPopup->node()->SetActive(true);
    signinPopup->SetHeader("Sign In");
    signinPopup->SetMessage(kSignInMessage);
    signinPopup->SetButtons({{"Sign In", [this] {
                                  // platformSignIn is read when the button is pressed, not when
                                  // the popup opens. It is tested first because calling an empty
                                  // std::function throws.
                                  if (!platformSignIn) {
                                      Log::Get().warn("Sign-in is not available in this build");
                                      return;
                                  }
                                  platformSignIn([this] {
                                      // Runs once the player is signed in, and hides the offer
                                      // that is no longer needed.
                                      if (signIn != nullptr) {
                                          signIn->SetActive(false);
                                      }
                                  });
                              }}});
}

void SettingPopup::ClickOnPrivacyPolicy() { OpenLink(privacyPolicy, "privacy", "Privacy"); }

void SettingPopup::ClickOnTermsOfUse() { OpenLink(teramsAndUse, "terms", "Terms"); }

void SettingPopup::OpenLink(const std::string& url, const std::string& page, const std::string& itemName) {
    // The in-game viewer comes first; the system is asked only when there is no viewer. The
    // warning covers both a missing system service and a refused address.
    if (pages != nullptr) {
        pages->Open(url, page);
    } else if (system == nullptr || !system->OpenUrl(url)) {
        Log::Get().warn("Could not open {0}", url);
    }
    Tracking::Instance().ClickItemEvent("Links", itemName);
}

void SettingPopup::RequiredFields(Wiring& wiring) const {
    wiring.Need("popup", popup)
        .Need("music_On", music_On)
        .Need("music_Off", music_Off)
        .Need("sound_On", sound_On)
        .Need("sound_Off", sound_Off)
        .Need("signinPopup", signinPopup)
        .Need("signIn", signIn)
        .Need("pages", pages)
        .Need("system", system);
}
