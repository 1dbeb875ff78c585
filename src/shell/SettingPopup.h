#pragma once

#include <functional>
#include <string>

#include "platform/engine/Controller.h"

class Image;
class Node;
class PageViewer;
class PopupController;
class SystemServices;

// The settings screen: music and sound switches, the sign-in offer and the legal links.
class SettingPopup : public Controller {
public:
    Node* popup = nullptr;              // wired by the scene builder
    Image* music_On = nullptr;
    Image* music_Off = nullptr;
    Image* sound_On = nullptr;
    Image* sound_Off = nullptr;
    // The "On" button lit and unlit, the "Off" button lit and unlit.
    std::string on_on;
    std::string on_off;
    std::string off_on;
    std::string off_off;
    // The legal pages' addresses on the server; empty with none, and the pages show in the game.
    std::string privacyPolicy;
    std::string teramsAndUse;
    PageViewer* pages = nullptr;
    PopupController* signinPopup = nullptr;
    Node* signIn = nullptr;
    SystemServices* system = nullptr;
    // Starts the platform sign-in; it receives the action to run once the player is signed in.
    // Empty while the game has no sign-in service: the offer then only logs that it is missing.
    std::function<void(std::function<void()> onSignin)> platformSignIn;

    // Opens (true) or closes (false) the screen.
    void Show(bool value);
    // value: the music is muted. Lights the matching button and reports the switch.
    void MusicChange(bool value);
    // value: the effects are muted.
    void SoundChange(bool value);
    void ClickOnSignIn();
    void ClickOnPrivacyPolicy();
    void ClickOnTermsOfUse();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void ShowSwitch(Image* onButton, Image* offButton, bool muted) const;
    void OpenLink(const std::string& url, const std::string& page, const std::string& itemName);
};
