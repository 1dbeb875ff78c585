/*
 * Runs the sign-in form from the typed text to the outcome. Submit checks the fields, marks the
 * form busy, puts its callbacks on AuthController and hands the name and password to
 * LoginController; the answer comes back through Succeeded or Failed, which both end the busy
 * state. While busy is set, Submit ignores further taps. Apart from that, the settings entry
 * follows the account through OnUserChanged.
 */
#include "online/SignInPopup.h"

#include <cctype>
#include <utility>

#include "online/AuthController.h"
#include "online/LoginController.h"
#include "platform/backend/Pending.h"
#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "platform/engine/WeakRef.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"

namespace {
constexpr const char* kOffline = "You're offline, try again when back online";
constexpr const char* kSending = "One moment...";
}  // namespace

void SignInPopup::Awake() {
    // The account controller outlives this scene: the subscription ends with the form.
    userToken = AuthController::Instance().OnUserChanged.Subscribe(*this, [this] { RefreshEntry(); });
    // The event covers later changes only; the account as it is now has to be read here.
    RefreshEntry();
}

void SignInPopup::OnDestroy() {
    if (AuthController* auth = AuthController::TryInstance()) {
        auth->OnUserChanged.Unsubscribe(userToken);
    }
}

void SignInPopup::RefreshEntry() {
    if (entry == nullptr) {
        return;
    }
    AuthController* auth = AuthController::TryInstance();
    LoginController* login = LoginController::TryInstance();
    // An anonymous login does not count, so a guest still sees the entry and can move to an
    // account.
    bool platformAccount = auth != nullptr && auth->User && login != nullptr && !login->anonymusLogin();
    entry->SetActive(!platformAccount);
}

void SignInPopup::Open(std::function<void()> whenSignedIn) {
    onSignin = std::move(whenSignedIn);
    ShowMessage("");
    SetBusy(false);
    // A name from the last visit may stay in its field, the password may not.
    if (passwordField != nullptr) {
        passwordField->text.clear();
    }
    if (popup != nullptr) {
        popup->SetActive(true);
    }
    if (nameField != nullptr) {
        nameField->RequestFocus();
    }
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play("Popup");
    }
}

void SignInPopup::Close() {
    if (passwordField != nullptr) {
        passwordField->text.clear();
    }
    if (popup != nullptr) {
        popup->SetActive(false);
    }
}

std::string SignInPopup::CheckName(const std::string& name) {
    bool allowed = true;
    // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes above 0x7F.
    for (unsigned char c : name) {
        allowed = allowed && (std::isalnum(c) != 0 || c == '_' || c == '.' || c == '-');
    }
    // Both limits are inclusive: 3 and 32 characters pass, 2 and 33 do not.
    if (name.size() < kShortestName || name.size() > kLongestName || !allowed) {
        return "A name has 3 to 32 letters, digits or _ . -";
    }
    return "";
}

std::string SignInPopup::CheckPassword(const std::string& password) {
    if (password.size() < kShortestPassword || password.size() > kLongestPassword) {
        return "A password has 8 to 128 characters";
    }
    return "";
}

std::string SignInPopup::Explain(const std::string& error) {
    if (error == kNoNetworkError) {
        return kOffline;
    }
    // The service says "<code>: <reason>"; the reason is written for people.
    std::string reason = error;
    // Only the first separator cuts: "409: name taken: bob" becomes "Name taken: bob". An error
    // without one is shown whole.
    std::size_t colon = error.find(": ");
    if (colon != std::string::npos) {
        reason = error.substr(colon + 2);
    }
    // An error that ends in the separator leaves no reason, and then there is no first letter to
    // raise.
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    }
    return reason;
}

void SignInPopup::Submit(bool create) {
    if (busy || nameField == nullptr || passwordField == nullptr) {
        return;
    }
    std::string problem = CheckName(nameField->text);
    // The password is checked only once the name passes, so the form names one problem at a time.
    if (problem.empty()) {
        problem = CheckPassword(passwordField->text);
    }
    if (!problem.empty()) {
        ShowMessage(problem);
        return;
    }
    AuthController& auth = AuthController::Instance();
    // A guest may go on; only a user with a login that is not anonymous is stopped, before the
    // form turns busy.
    if (auth.User && !LoginController::Instance().anonymusLogin()) {
        ShowMessage("You are signed in with your Quillfern account already");
        return;
    }
    SetBusy(true);
    ShowMessage(kSending);
    // The controllers outlive the scene this form belongs to.
    WeakRef<SignInPopup> self(this);
    // Both callbacks are in place before SignIn is called, so no answer can come without a
    // listener. They hold the form weakly, and an answer that arrives after it is freed does
    // nothing.
    auth.OnSignin = [self] {
        if (SignInPopup* form = self.Get()) {
            form->Succeeded();
        }
    };
    auth.OnSigninError = [self](const std::string& error) {
        if (SignInPopup* form = self.Get()) {
            form->Failed(error);
        }
    };
    LoginController::Instance().SignIn({nameField->text, passwordField->text, create});
}

void SignInPopup::Succeeded() {
    SetBusy(false);
    // Copied before onSignin runs: that callback may change or end the form, and from there on
    // only this copy is used.
    std::string name = nameField != nullptr ? nameField->text : std::string();
    Close();
    if (onSignin) {
        onSignin();
    }
    if (Notification* notification = Notification::TryInstance()) {
        notification->Warning("Signed in as " + name);
    }
}

void SignInPopup::Failed(const std::string& error) {
    // The form stays open with both fields as typed, so the player can correct them and send
    // again.
    SetBusy(false);
    ShowMessage(Explain(error));
}

void SignInPopup::ShowMessage(const std::string& text) {
    if (messageText != nullptr) {
        messageText->text = text;
    }
}

void SignInPopup::SetBusy(bool value) {
    busy = value;
    // The buttons follow the flag, so the player sees that a tap would be ignored.
    for (Button* button : {createButton, signInButton}) {
        if (button != nullptr) {
            button->interactable = !value;
        }
    }
}

void SignInPopup::RequiredFields(Wiring& wiring) const {
    // The entry is not required: RefreshEntry returns when it is null, and the form works without
    // it.
    wiring.Need("popup", popup)
        .Need("nameField", nameField)
        .Need("passwordField", passwordField)
        .Need("messageText", messageText)
        .Need("createButton", createButton)
        .Need("signInButton", signInButton);
}
