/*
 * Drives PointerRouter with presses, moves, releases and steps of time, and checks what comes out:
 * button clicks, swipes, scrolled content and typed text. The router carries the press, the fling
 * and the focused field from one call to the next, so the order of the calls and the times passed
 * with them are part of each test. The fixture records clicks and swipes in lists, and Gesture
 * turns a row of points into one whole press and release.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/PointerRouter.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScrollArea.h"

namespace {

class PointerRouterTest : public testing::Test {
protected:
    Scene scene{"Pointer"};
    Node& root = scene.root();
    PointerRouter router;
    std::vector<std::string> clicks;
    std::vector<SwipeDirection> swipes;

    void SetUp() override {
        router.onSwipe = [this](SwipeDirection direction) { swipes.push_back(direction); };
    }

    Node* AddButton(const std::string& name, Vec2 centre) {
        Node* node = scene.CreateNode(name);
        node->SetLocalPosition(centre);
        node->SetSize({200.0f, 100.0f});
        // The name is captured by copy, because the click handler outlives the reference passed in
        // here.
        node->AddComponent<Button>()->onClick.Subscribe([this, name] { clicks.push_back(name); });
        return node;
    }

    // A 1000-unit-high view over 3000 units of content whose bottom stands at contentY.
    ScrollArea* ScrollView(float contentY) {
        Node* view = scene.CreateNode("View");
        view->SetLocalPosition({540.0f, 960.0f});
        view->SetSize({1080.0f, 1000.0f});
        auto* area = view->AddComponent<ScrollArea>();
        area->content = scene.CreateNode("Content", view);
        // With the pivot at the bottom edge, the content's y is where its bottom stands. The view
        // reaches 500 either side of its centre, so y runs from -500, with the bottoms level, to
        // 500 - 3000 = -2500, with the tops level.
        area->content->SetPivot({0.5f, 0.0f});
        area->content->SetSize({1080.0f, 3000.0f});
        area->content->SetLocalPosition({0.0f, contentY});
        return area;
    }

    // A press, moves through the points, and a release at the last one, over `seconds`.
    void Gesture(const std::vector<Vec2>& points, double seconds) {
        router.Press(root, points.front(), 0.0);
        // The moves are spread evenly over the time. A single point skips the loop, and with it a
        // division by zero, and makes a plain tap.
        for (std::size_t i = 1; i < points.size(); ++i) {
            router.Move(root, points[i], seconds * i / (points.size() - 1));
        }
        router.Release(root, points.back(), seconds);
    }
};

TEST_F(PointerRouterTest, ATapClicksTheButtonOnceWhenReleasedOnIt) {
    AddButton("Play", {540.0f, 960.0f});
    AddButton("Other", {540.0f, 1200.0f});

    router.Press(root, {540.0f, 960.0f}, 0.0);
    EXPECT_TRUE(clicks.empty()) << "nothing happens before the release";
    EXPECT_EQ(router.pressedNode()->name(), "Play");
    // Ten units off in each direction is still on the button and too little travel to give up the
    // tap.
    router.Release(root, {550.0f, 970.0f}, 0.1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
    EXPECT_EQ(router.pressedNode(), nullptr);

    // Pressed on one button and released on another: neither.
    Gesture({{540.0f, 960.0f}, {540.0f, 1200.0f}}, 0.2);
    // Slid off and back again: the tap was given up once the finger travelled.
    Gesture({{540.0f, 960.0f}, {700.0f, 960.0f}, {540.0f, 960.0f}}, 0.2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

TEST_F(PointerRouterTest, AButtonDisabledBetweenPressAndReleaseIsNotClicked) {
    Node* play = AddButton("Play", {540.0f, 960.0f});
    router.Press(root, {540.0f, 960.0f}, 0.0);
    // The button was live when it was pressed, so its state has to be looked at again on release.
    play->GetComponent<Button>()->interactable = false;
    router.Release(root, {540.0f, 960.0f}, 0.1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PointerRouterTest, ATapReportsWhatItActivatedAndOtherGesturesReportNothing) {
    Node* play = AddButton("Play", {540.0f, 960.0f});
    AddButton("Other", {540.0f, 1200.0f});

    TapTarget tapped = router.Tap(root, {540.0f, 960.0f}, 0.0);
    EXPECT_EQ(tapped.node, play);
    EXPECT_EQ(tapped.button, play->GetComponent<Button>());
    EXPECT_FALSE(router.Tap(root, {540.0f, 100.0f}, 0.1)) << "nothing there";
    router.Press(root, {540.0f, 960.0f}, 0.2);
    EXPECT_FALSE(router.Release(root, {540.0f, 1200.0f}, 0.3)) << "pressed on one, released on another";
    EXPECT_FALSE(router.Release(root, {540.0f, 960.0f}, 0.4)) << "a release without a press";
    EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

struct SwipeCase {
    const char* name;
    Vec2 travel;
    double seconds;
    std::optional<SwipeDirection> expected;
};

class Swipes : public PointerRouterTest, public testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipes, OnlyQuickMainlySidewaysMovesOfATenthOfTheWidthCount) {
    const SwipeCase& c = GetParam();
    Vec2 start{540.0f, 960.0f};
    Gesture({start, {start.x + c.travel.x / 2.0f, start.y + c.travel.y / 2.0f}, {start.x + c.travel.x, start.y + c.travel.y}},
            c.seconds);
    if (c.expected) {
        // Ends the test on a miss, since calling front() on an empty vector is undefined.
        ASSERT_EQ(swipes.size(), 1u);
        EXPECT_EQ(swipes.front(), *c.expected);
    } else {
        EXPECT_TRUE(swipes.empty());
    }
}

// On a canvas 1080 wide a tenth is 108: a travel of 216 is twice that, and 90 falls short. The
// other two rows that expect nothing travel far enough sideways, so time or direction alone rules
// them out.
INSTANTIATE_TEST_SUITE_P(Moves, Swipes, testing::Values(
    SwipeCase{"LeftFifthInHalfASecond", {-216.0f, 0.0f}, 0.5, SwipeDirection::Left},
    SwipeCase{"RightFifth", {216.0f, 20.0f}, 0.5, SwipeDirection::Right},
    SwipeCase{"TooSlow", {-216.0f, 0.0f}, 1.5, std::nullopt},
    SwipeCase{"MoreUpThanSideways", {-216.0f, 300.0f}, 0.5, std::nullopt},
    SwipeCase{"TooShort", {-90.0f, 0.0f}, 0.5, std::nullopt}),
    [](const testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.name); });

TEST_F(PointerRouterTest, DraggingAScrollAreaMovesItsContentWithinItsEnds) {
    ScrollArea* area = ScrollView(-500.0f);  // bottom of the content at the bottom of the view
    // Lets the router work out the normalised position from where the content stands before it is
    // read.
    router.Step(root, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition, 0.0f);

    // Dragging down pulls the content down, which shows its upper part.
    Gesture({{540.0f, 1200.0f}, {540.0f, 900.0f}, {540.0f, 700.0f}}, 1.0);
    EXPECT_FLOAT_EQ(area->content->localPosition().y, -1000.0f);
    // The drag of 500 units took the content from -500 to -1000, a quarter of the 2000 units it
    // can travel.
    EXPECT_NEAR(area->verticalNormalizedPosition, 0.25f, 1e-5f);
    // Far past the top end: it stops with the content's top at the view's top.
    Gesture({{540.0f, 1400.0f}, {540.0f, 400.0f}, {540.0f, -3000.0f}}, 1.0);
    // Without the limit, 4400 units of drag would have taken the content from -1000 to -5400.
    EXPECT_FLOAT_EQ(area->content->localPosition().y, -2500.0f);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition, 1.0f);
    EXPECT_TRUE(swipes.empty());
}

TEST_F(PointerRouterTest, AFlingCarriesTheScrollOnAfterTheRelease) {
    ScrollArea* area = ScrollView(-2500.0f);  // top of the content at the top of the view

    router.Press(root, {540.0f, 900.0f}, 0.0);
    // This is 100 units in 0.05 seconds, and the release follows 0.01 seconds later at the same
    // place, so the finger still counts as moving when it lifts.
    router.Move(root, {540.0f, 1000.0f}, 0.05);
    router.Release(root, {540.0f, 1000.0f}, 0.06);
    float released = area->content->localPosition().y;
    router.Step(root, 0.1);
    EXPECT_GT(area->content->localPosition().y, released);
    // Five seconds of frames are enough for the fling to end. The check after them is exact, so
    // the content must have stopped and not merely slowed.
    for (int i = 0; i < 300; ++i) {
        router.Step(root, 1.0 / 60.0);
    }
    float settled = area->content->localPosition().y;
    router.Step(root, 0.1);
    EXPECT_EQ(area->content->localPosition().y, settled) << "the fling dies down";
}

TEST_F(PointerRouterTest, TypingGoesToTheTappedFieldUntilItIsSubmitted) {
    Node* node = scene.CreateNode("Name");
    node->SetLocalPosition({540.0f, 960.0f});
    node->SetSize({600.0f, 100.0f});
    auto* field = node->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.Subscribe([&ended](const std::string& text) { ended.push_back(text); });
    AddButton("Elsewhere", {540.0f, 400.0f});

    router.TypeText("x");
    EXPECT_EQ(field->text, "") << "no field has focus yet";
    Gesture({{540.0f, 960.0f}}, 0.05);
    ASSERT_EQ(router.focusedField(), field);
    router.TypeText("Zoë");
    router.TypeText("!");
    // The first Backspace takes the exclamation mark and the second the ë, which is two bytes in
    // UTF-8; removing a single byte would leave a broken character.
    router.Backspace();
    router.Backspace();
    EXPECT_EQ(field->text, "Zo") << "backspace removes a whole character";
    // Tapping somewhere else ends the edit, then the tap goes on to what is there.
    Gesture({{540.0f, 400.0f}}, 0.05);
    EXPECT_EQ(ended, (std::vector<std::string>{"Zo"}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Elsewhere"}));
    EXPECT_EQ(router.focusedField(), nullptr);
}

TEST_F(PointerRouterTest, AFieldThatAsksForTheTypingTakesItAtTheNextStepIfShown) {
    auto field = [this](const char* name) {
        Node* node = scene.CreateNode(name);
        node->SetSize({600.0f, 100.0f});
        return node->AddComponent<InputField>();
    };
    InputField* first = field("First");
    InputField* second = field("Second");
    InputField* hidden = field("Hidden");
    std::vector<std::string> ended;
    first->onEndEdit.Subscribe([&ended](const std::string& text) { ended.push_back(text); });

    first->RequestFocus();
    EXPECT_EQ(router.focusedField(), nullptr) << "taken at the next step, not at once";
    router.Step(root, 1.0 / 60.0);
    ASSERT_EQ(router.focusedField(), first);
    router.TypeText("Ann");

    // The latest of two requests wins, and the field it leaves ends its edit as a tap elsewhere would.
    hidden->node()->SetActive(false);
    second->RequestFocus();
    // Hidden asks last but its node is inactive, so the request before it must still stand and not
    // be lost with it.
    hidden->RequestFocus();
    router.Step(root, 1.0 / 60.0);
    EXPECT_EQ(router.focusedField(), second) << "a hidden field cannot take the typing";
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));

    // A request that was served is not served again when the player has moved on.
    router.Submit();
    // A request still pending from the earlier steps would bring the focus back here, right after
    // Submit gave it up.
    router.Step(root, 1.0 / 60.0);
    EXPECT_EQ(router.focusedField(), nullptr);
}

}  // namespace
