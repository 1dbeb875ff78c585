#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "SdlTestCanvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/ScrollArea.h"
#include "platform/sdl/FramePacer.h"

namespace {

// What the pacer was told, in order, and the frame rate it then keeps at a moment.
TEST(FramePacer, KeepsTheTargetRateAfterInputOrChangeAndALowRateWhileCalm) {
    struct Event {
        enum { Calm, Changed, Input } what;
        double at;
        // The rate a calm frame asks for.
        int rate = FramePacer::kCalmFrameRate;
    };
    struct Case {
        const char* story;
        std::vector<Event> events;
        double asked;
        int rate;
    } cases[] = {
        {"a screen that never changed", {}, 10.0, FramePacer::kCalmFrameRate},
        {"calm frames only", {{Event::Calm, 1.0}, {Event::Calm, 1.05}}, 1.06, FramePacer::kCalmFrameRate},
        {"just after a change", {{Event::Changed, 1.0}}, 1.0 + FramePacer::kAfterChange * 0.5, 60},
        {"a while after a change", {{Event::Changed, 1.0}, {Event::Calm, 1.2}}, 1.0 + FramePacer::kAfterChange * 1.1,
         FramePacer::kCalmFrameRate},
        {"just after input, calm frames since", {{Event::Input, 1.0}, {Event::Calm, 1.1}},
         1.0 + FramePacer::kAfterInput * 0.9, 60},
        {"a while after input", {{Event::Input, 1.0}}, 1.0 + FramePacer::kAfterInput * 1.1, FramePacer::kCalmFrameRate},
        {"a change soon after input does not cut the input's time short",
         {{Event::Input, 1.0}, {Event::Changed, 1.1}}, 1.0 + FramePacer::kAfterInput * 0.9, 60},
        {"a gentle change keeps the rate it asks for", {{Event::Calm, 1.0, 32}}, 1.01, 32},
        {"a gentle change gets no more than the target", {{Event::Calm, 1.0, 90}}, 1.01, 60},
        {"no less than the calm rate", {{Event::Calm, 1.0, 2}}, 1.01, FramePacer::kCalmFrameRate},
        {"the next calm frame asks anew", {{Event::Calm, 1.0, 32}, {Event::Calm, 1.05}}, 1.06,
         FramePacer::kCalmFrameRate},
        {"a gentle change during input's time waits for it to end", {{Event::Input, 1.0}, {Event::Calm, 1.1, 32}},
         1.0 + FramePacer::kAfterInput * 0.9, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        FramePacer pacer;
        for (const Event& event : c.events) {
            if (event.what == Event::Input) {
                pacer.Input(event.at);
            } else {
                pacer.Frame(event.at, event.what == Event::Calm, event.rate);
            }
        }
        EXPECT_EQ(pacer.FrameRate(60, c.asked), c.rate);
    }
    FramePacer pacer;
    EXPECT_EQ(pacer.FrameRate(12, 5.0), 12) << "a target below the calm rate stays as it is";
}

// A change takes only gentle steps at the rate asked for: a move of kGentleStep canvas units and
// a fade of kGentleFadeStep levels a frame at most.
TEST(FramePacer, AsksForTheRateThatKeepsEachStepGentle) {
    struct Case {
        const char* change;
        double speed;
        double fading;
        int rate;
    } cases[] = {
        {"nothing", 0.0, 0.0, FramePacer::kCalmFrameRate},
        {"a slow drift", 40.0, 0.0, FramePacer::kCalmFrameRate},
        {"a bouncing hint", FramePacer::kGentleStep * 30.5, 0.0, 31},
        {"a fade", 0.0, FramePacer::kGentleFadeStep * 25.0, 25},
        {"the step that asks more wins", FramePacer::kGentleStep * 22.0, FramePacer::kGentleFadeStep * 27.0, 27},
        {"leftward is as fast", -FramePacer::kGentleStep * 40.0, 0.0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_EQ(FramePacer::SmoothRate(c.speed, c.fading), c.rate);
    }
    EXPECT_GT(FramePacer::SmoothRate(INFINITY, 0.0), 1000) << "a change that is no move asks more than any target";
    EXPECT_GT(FramePacer::SmoothRate(0.0, NAN), 1000);
}

// How far the renderer reports that a frame moved from the one before: only a change of place
// counts as motion; any other change is infinite.
class FrameMotion : public SdlTestCanvas {
protected:
    // A white box in the middle of the canvas, drawn once: the frame the next one is measured from.
    Node& DrawnBox(Scene& scene) {
        Node* box = scene.CreateNode("Box");
        box->SetLocalPosition({540.0f, 960.0f});
        box->SetSize({200.0f, 200.0f});
        box->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        renderer->Record(scene.root(), video->Geometry(), nullptr);
        renderer->Submit();
        return *box;
    }
};

TEST_F(FrameMotion, OnlyAChangeOfPlaceIsMotion) {
    struct Case {
        const char* change;
        std::function<void(Node&)> apply;
        double pixels;
    } cases[] = {
        {"nothing", [](Node&) {}, 0.0},
        // The window shows the canvas at half size.
        {"a slide of ten canvas units", [](Node& box) { box.SetLocalPosition(box.localPosition() + Vec2{6.0f, 8.0f}); }, 5.0},
        {"a fade", [](Node& box) { box.GetComponent<Image>()->color.a = 0.5f; }, INFINITY},
        {"a hidden picture", [](Node& box) { box.SetActive(false); }, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Scene fresh{"Moving"};
        Node& box = DrawnBox(fresh);
        c.apply(box);
        renderer->Record(fresh.root(), video->Geometry(), nullptr);
        if (std::isinf(c.pixels)) {
            EXPECT_TRUE(std::isinf(renderer->Motion()));
        } else {
            EXPECT_NEAR(renderer->Motion(), c.pixels, 0.01);
        }
    }
}

// What else the renderer tells of a frame that changed: how much a colour changed, and how many
// pixels the pictures that came or went cover; anything else is infinite.
TEST_F(FrameMotion, ColoursAndPicturesThatCameOrWentAreMeasuredToo) {
    // The window shows the canvas at half size: a box of 200 units is 100 pixels, and its bounds
    // take in two pixels of rounding on each side.
    constexpr double kBoxBounds = 104.0 * 104.0;
    struct Case {
        const char* change;
        std::function<void(Scene&, Node&)> apply;
        QuadPainter::Change expected;
    } cases[] = {
        {"nothing", [](Scene&, Node&) {}, {0.0, 0.0, 0.0}},
        {"a fade", [](Scene&, Node& box) { box.GetComponent<Image>()->color.a = 0.5f; }, {0.0, 127.0, 0.0}},
        {"a slide and a fade", [](Scene&, Node& box) {
             box.SetLocalPosition(box.localPosition() + Vec2{6.0f, 8.0f});
             box.GetComponent<Image>()->color.r = 0.8f;
         }, {5.0, 51.0, 0.0}},
        {"the picture hidden", [](Scene&, Node& box) { box.SetActive(false); }, {0.0, 0.0, kBoxBounds}},
        {"another shown over it while it slides", [](Scene& scene, Node& box) {
             box.SetLocalPosition(box.localPosition() + Vec2{6.0f, 8.0f});
             Node* over = scene.CreateNode("Over");
             over->SetLocalPosition({300.0f, 300.0f});
             over->SetSize({200.0f, 200.0f});
             over->AddComponent<Image>()->color = Color{0.0f, 1.0f, 0.0f, 1.0f};
         }, {5.0, 0.0, kBoxBounds}},
        {"a clipping area added", [](Scene& scene, Node&) {
             Node* list = scene.CreateNode("List");
             list->SetSize({100.0f, 100.0f});
             list->AddComponent<ScrollArea>();
         }, {INFINITY, INFINITY, INFINITY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Scene fresh{"Changing"};
        Node& box = DrawnBox(fresh);
        c.apply(fresh, box);
        renderer->Record(fresh.root(), video->Geometry(), nullptr);
        QuadPainter::Change change = renderer->Changes();
        if (std::isinf(c.expected.motion)) {
            EXPECT_TRUE(std::isinf(change.motion) && std::isinf(change.fade) && std::isinf(change.cameOrWent));
            continue;
        }
        EXPECT_NEAR(change.motion, c.expected.motion, 0.01);
        EXPECT_NEAR(change.fade, c.expected.fade, 1.0);
        EXPECT_NEAR(change.cameOrWent, c.expected.cameOrWent, 0.5);
    }
}

}  // namespace
