#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Toggle.h"

namespace {

TEST(WidgetTest, AButtonReactsOnlyWhenInteractableAndShown) {
    struct Case {
        bool interactable, panelActive, reacts;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        Scene scene("Buttons");
        Node* panel = scene.CreateNode("Panel");
        auto* button = panel->AddChild("SpinButton")->AddComponent<Button>();
        int clicks = 0;
        button->onClick.Subscribe([&] { ++clicks; });
        button->interactable = c.interactable;
        panel->SetActive(c.panelActive);
        EXPECT_EQ(button->Click(), c.reacts) << c.interactable << c.panelActive;
        EXPECT_EQ(clicks, c.reacts ? 1 : 0);
    }
}

TEST(WidgetTest, AToggleNotifiesOnlyRealChanges) {
    Scene scene("Toggles");
    auto* music = scene.CreateNode("Music")->AddComponent<Toggle>(true);
    std::vector<bool> changes;
    music->onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
    music->SetIsOn(true);
    music->SetIsOnWithoutNotify(false);
    music->Click();
    music->SetIsOn(false);
    music->interactable = false;
    EXPECT_FALSE(music->Click());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(music->isOn());
}

TEST(WidgetTest, AnAnimatorAdvancesWithPlayTimeAtItsTimeScaleAndRestartsOnPlay) {
    Scene scene("Figures");
    auto* weasel = scene.CreateNode("Weasel")->AddComponent<Animator>();
    weasel->Play("walk_no_fruit");
    weasel->timeScale = 2.0f;
    scene.Frame(0.25);
    scene.Frame(0.25);
    EXPECT_EQ(weasel->animationName(), "walk_no_fruit");
    EXPECT_DOUBLE_EQ(weasel->time(), 1.0);
    weasel->Play("harvest", false);
    EXPECT_EQ(weasel->time(), 0.0);
    EXPECT_FALSE(weasel->loop());
    weasel->node()->SetActive(false);
    scene.Frame(0.25);
    EXPECT_EQ(weasel->time(), 0.0) << "a hidden figure does not move";
}

}  // namespace
