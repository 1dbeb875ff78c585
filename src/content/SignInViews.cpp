/*
 * Builds the account dialog with its name and password entries, and connects it to the settings
 * popup in both directions. The form takes the settings' sign-in entry, and the settings get a
 * function that opens the form with a callback to run on sign-in. Views are collected as layout
 * rows while they are made, then arranged together, so the order of the pushes is the order on
 * screen.
 */
#include <string>
#include <utility>

#include "content/DialogKit.h"
#include "content/GameSceneParts.h"
#include "content/LayoutBox.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "online/SignInPopup.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/SettingPopup.h"

namespace {

constexpr Vec2 kFieldSize{640.0f, 96.0f};
// Taken off both sides of the box: 640 - 2 * 20 leaves 600 units for the typed text.
constexpr float kFieldInset = 20.0f;
constexpr Vec2 kCaptionSize{640.0f, 56.0f};
constexpr Color kFieldBack{1.0f, 0.98f, 0.92f, 1.0f};
constexpr Color kErrorInk{0.72f, 0.16f, 0.1f, 1.0f};

// A caption and a one-line entry under it.
InputField* Field(Node& panel, const std::string& name, const std::string& caption, const std::string& placeholder,
                  std::vector<LayoutBox>& rows) {
    Text* label = ViewKit::Label(panel, name + "Caption", caption, kCaptionSize, 40.0f, Palette::kBark,
                                 TextAlignment::Left);
    Image* back = ViewKit::Tint(panel, name + "Box", kFieldBack, kFieldSize);
    // Inside the box, so that the typed text keeps off its edges.
    Node* entry = ViewKit::Group(*back->node(), name, {}, {kFieldSize.x - 2.0f * kFieldInset, kFieldSize.y},
                                 ViewKit::kCentre);
    auto* field = entry->AddComponent<InputField>();
    field->placeholder = placeholder;
    // The caption goes in before its box, which puts it above. The rows are added to the caller's
    // list, so calling Field twice stacks the two entries in call order.
    rows.push_back(LayoutBox::Of(label).FillWidth());
    rows.push_back(LayoutBox::Of(back).FillWidth());
    return field;
}

}  // namespace

SignInPopup* BuildSignInForm(Node& canvas, SettingPopup& settings) {
    DialogView dialog = Dialog(canvas, "SignInForm", "Quillfern Account", Closing::ByButton);
    Node& panel = *dialog.panel;
    auto* form = panel.parent()->AddComponent<SignInPopup>();
    form->popup = panel.parent();
    // Copied at this point, so the settings' sign-in entry must be set before the form is built.
    form->entry = settings.signIn;

    std::vector<LayoutBox> rows;
    Text* intro = Body(panel, "Intro", "Keep your tree on every device: sign in, or create an account.",
                       {700.0f, 110.0f}, 36.0f);
    rows.push_back(LayoutBox::Of(intro).FillWidth());
    form->nameField = Field(panel, "NameField", "Account name", "3 to 32 letters or digits", rows);
    form->passwordField = Field(panel, "PasswordField", "Password", "at least 8 characters", rows);
    // Field makes a plain entry for both uses, so hiding the typed characters is switched on here.
    form->passwordField->masked = true;
    // Empty at first but given its own row, so a message can appear later without laying out the
    // dialog again.
    form->messageText = ViewKit::Label(panel, "SignInMessage", "", {700.0f, 100.0f}, 34.0f, kErrorInk);
    rows.push_back(LayoutBox::Of(form->messageText).FillWidth());

    form->createButton = ViewKit::PushButton(panel, "CreateAccountButton", "ui/button_orange", kAnswerButton, "Create");
    form->signInButton = ViewKit::PushButton(panel, "SignInSendButton", "ui/button_green", kAnswerButton, "Sign In");
    rows.push_back(LayoutBox::Row(kButtonGap, {LayoutBox::Of(form->createButton), LayoutBox::Of(form->signInButton)}));
    // Hands the list over; rows must not be used after this.
    Arrange(dialog, kDialogWidth, std::move(rows));

    // Both buttons submit the same two fields; the flag is true to create an account and false to
    // sign in to an existing one.
    form->createButton->onClick.Subscribe([form] { form->Submit(true); });
    form->signInButton->onClick.Subscribe([form] { form->Submit(false); });
    ClosedBy(dialog, [form] { form->Close(); });

    // The settings keep a bare pointer to the form through this function, so the form must live as
    // long as they may call it. The callback is moved on to Open, which takes it over.
    settings.platformSignIn = [form](std::function<void()> onSignin) { form->Open(std::move(onSignin)); };
    return form;
}
