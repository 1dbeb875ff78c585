#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "SdlTestCanvas.h"
#include "platform/engine/Image.h"
#include "platform/sdl/FramePacer.h"

namespace {

// What the pacer was told, in order, and the frame rate it then keeps at a moment.
TEST(FramePacer, KeepsTheTargetRateAfterInputOrChangeAndALowRateWhileCalm) {
    struct Event {
        enum { Calm, Changed, Input } what;
        double at;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        FramePacer pacer;
        for (const Event& event : c.events) {
            if (event.what == Event::Input) {
                pacer.Input(event.at);
            } else {
                pacer.Frame(event.at, event.what == Event::Calm);
            }
        }
        EXPECT_EQ(pacer.FrameRate(60, c.asked), c.rate);
    }
    FramePacer pacer;
    EXPECT_EQ(pacer.FrameRate(12, 5.0), 12) << "a target below the calm rate stays as it is";
}

// How far the renderer reports that a frame moved from the one before: only a change of place
// counts as motion; any other change is infinite.
class FrameMotion : public SdlTestCanvas {};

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
        Node* box = fresh.CreateNode("Box");
        box->SetLocalPosition({540.0f, 960.0f});
        box->SetSize({200.0f, 200.0f});
        box->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        CanvasGeometry geometry = video->Geometry();
        renderer->Record(fresh.root(), geometry, nullptr);
        renderer->Submit();
        c.apply(*box);
        renderer->Record(fresh.root(), geometry, nullptr);
        if (std::isinf(c.pixels)) {
            EXPECT_TRUE(std::isinf(renderer->Motion()));
        } else {
            EXPECT_NEAR(renderer->Motion(), c.pixels, 0.01);
        }
    }
}

}  // namespace
