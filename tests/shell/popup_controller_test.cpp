/*
 * Checks how a dialog with three button slots is filled, clicked and closed. The fixture builds
 * the dialog by hand and wires its texts and buttons to the controller; each test then calls
 * SetButtons() with labels and actions and clicks a slot to see which action runs. The
 * expectations pin down existing behaviour, including that two entries share the first slot.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Button.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "shell/PopupController.h"

namespace {

// A dialog with three button slots, each with its label as first child, shown.
class PopupControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Build([this](Scene& built) {
            Node* dialog = built.CreateNode("Dialog");
            popup = dialog->AddComponent<PopupController>();
            popup->headerText = dialog->AddChild("Header")->AddComponent<Text>();
            popup->messageText = dialog->AddChild("Message")->AddComponent<Text>();
            for (int i = 0; i < 3; ++i) {
                Node* slot = dialog->AddChild("Slot" + std::to_string(i));
                slot->AddChild("Label")->AddComponent<Text>("old");
                // The order of this list decides the slot numbers, and Slot() and Label() index it
                // the same way.
                popup->buttons.push_back(slot->AddComponent<Button>());
            }
        });
    }

    Node& Slot(int i) { return *popup->buttons[static_cast<std::size_t>(i)]->node(); }
    // Relies on the label being the slot's first child, as the fixture builds it.
    std::string Label(int i) { return Slot(i).GetChild(0)->GetComponent<Text>()->text; }

    Scene scene{"Dialogs"};
    PopupController* popup = nullptr;
};

TEST_F(PopupControllerTest, OneEntryFillsTheFirstSlotAndHidesTheOthers) {
    int signedIn = 0;
    popup->SetHeader("Sign In");
    popup->SetMessage("Save your progress");
    // The action captures the counter by reference, so it may run only while this test's locals
    // exist.
    popup->SetButtons({{"Sign In", [&] { ++signedIn; }}});

    EXPECT_EQ(popup->headerText->text, "Sign In");
    EXPECT_EQ(popup->messageText->text, "Save your progress");
    EXPECT_TRUE(Slot(0).activeSelf());
    EXPECT_EQ(Label(0), "Sign In");
    EXPECT_FALSE(Slot(1).activeSelf());
    EXPECT_FALSE(Slot(2).activeSelf());

    EXPECT_TRUE(popup->buttons[0]->Click());
    EXPECT_EQ(signedIn, 1);
    EXPECT_FALSE(popup->node()->activeSelf()) << "a click closes the dialog";
    // The slot's own flag is checked, not just the dialog's: a slot hidden merely through its
    // parent would still report itself active.
    EXPECT_FALSE(Slot(0).activeSelf()) << "and the closed dialog puts its slots away";
}

TEST_F(PopupControllerTest, EveryEntryGoesToTheFirstSlotSoTheLastOneWins) {
    std::vector<std::string> ran;
    // "Yes" is put into slot 0 first, then "No" overwrites its label and its action. Slot 1 keeps
    // the text "old" from the fixture, and a click runs "No" alone.
    popup->SetButtons({{"Yes", [&] { ran.push_back("Yes"); }}, {"No", [&] { ran.push_back("No"); }}});

    EXPECT_EQ(Label(0), "No");
    EXPECT_EQ(Label(1), "old") << "the second slot is left as it was";
    EXPECT_FALSE(Slot(2).activeSelf());
    popup->buttons[0]->Click();
    EXPECT_EQ(ran, (std::vector<std::string>{"No"})) << "the first entry's listeners were replaced";
}

TEST_F(PopupControllerTest, AButtonWithoutAnActionOnlyClosesTheDialog) {
    // An empty action has to be accepted: the click still succeeds and closes the dialog.
    popup->SetButtons({{"OK", nullptr}});
    EXPECT_TRUE(popup->buttons[0]->Click());
    EXPECT_FALSE(popup->node()->activeSelf());
}

TEST_F(PopupControllerTest, NewButtonsReplaceTheOldActions) {
    int first = 0;
    int second = 0;
    popup->SetButtons({{"Again", [&] { ++first; }}});
    // Both calls use the same label, so only the counters can tell whether the first action was
    // replaced or the second merely added to it.
    popup->SetButtons({{"Again", [&] { ++second; }}});
    popup->buttons[0]->Click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
