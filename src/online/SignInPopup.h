#pragma once

#include <functional>
#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Event.h"

class Button;
class InputField;
class Node;
class Text;

// The settings' form for the game's own account service: a name and a password, Create and
// Sign In, and what went wrong shown in the form. The password stays in its field only while the
// form is open; it is handed to the service and never logged or kept.
class SignInPopup : public Controller {
public:
    // The account names and passwords the service accepts.
    static constexpr std::size_t kShortestName = 3;
    static constexpr std::size_t kLongestName = 32;
    static constexpr std::size_t kShortestPassword = 8;
    static constexpr std::size_t kLongestPassword = 128;

    Node* popup = nullptr;              // wired by the scene builder
    InputField* nameField = nullptr;
    InputField* passwordField = nullptr;
    Text* messageText = nullptr;
    Button* createButton = nullptr;
    Button* signInButton = nullptr;
    // The settings' sign-in entry: hidden while a Quillfern account is in use.
    Node* entry = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Opens the form; onSignin runs once a sign-in through it succeeded.
    void Open(std::function<void()> onSignin);
    // Closes the form and forgets the password typed into it.
    void Close();
    // Sends the form: registers the name first when create is set. Fields the service would
    // refuse are named in the form and nothing is sent.
    void Submit(bool create);
    // True between a sent form and its outcome.
    bool IsBusy() const { return busy; }

    // What is wrong with a name or password the service would refuse; empty when it accepts them.
    static std::string CheckName(const std::string& name);
    static std::string CheckPassword(const std::string& password);
    // The service's reason as the player reads it.
    static std::string Explain(const std::string& error);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void ShowMessage(const std::string& text);
    void SetBusy(bool value);
    void Succeeded();
    void Failed(const std::string& error);
    void RefreshEntry();

    std::function<void()> onSignin;
    bool busy = false;
    Event<>::Token userToken;
};
