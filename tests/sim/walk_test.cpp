#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "production/Walk.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The walk as it is defined: every frame, the frame's step toward the point, ending on it.
std::uint64_t FramesStepByStep(Vec2 from, Vec2 point, float step) {
    std::uint64_t frames = 0;
    Vec2 at = from;
    while (at != point) {
        ++frames;
        WalkStep(at, point, step);
    }
    return frames;
}

// The planned count of frames is the one the frames' own steps arrive on, for the distances and
// speeds of the stations and for the whole numbers of steps where rounding decides.
TEST(WalkTest, ThePlannedArrivalIsTheFrameTheStepsArriveOn) {
    std::mt19937 draw(7);
    std::uniform_real_distribution<float> place(-700.0f, 700.0f);
    std::uniform_real_distribution<float> speed(20.0f, 900.0f);
    std::uniform_int_distribution<int> whole(1, 400);
    int planned = 0;
    for (int i = 0; i < 60000; ++i) {
        const float step = static_cast<float>(kFrame) * speed(draw);
        Vec2 from{place(draw), place(draw)};
        Vec2 point{place(draw), place(draw)};
        switch (i % 4) {
            case 0:  // along the branch, as the carriers walk
                point.y = from.y;
                break;
            case 1:  // exactly a whole number of steps away
                point = {from.x + step * static_cast<float>(whole(draw)), from.y};
                break;
            case 2:  // a whole number of steps on a slant
                point = {from.x + 0.6f * step * static_cast<float>(whole(draw)),
                         from.y + 0.8f * step * static_cast<float>(whole(draw) % 3)};
                break;
            default:
                break;
        }
        if (from == point) {
            continue;
        }
        const std::uint64_t expected = FramesStepByStep(from, point, step);
        ASSERT_EQ(WalkFrames(from, point, step), expected)
            << "from (" << from.x << ", " << from.y << ") to (" << point.x << ", " << point.y << ") at " << step;
        ++planned;
    }
    EXPECT_GT(planned, 50000);
    EXPECT_EQ(WalkFrames({0.0f, 0.0f}, {1.0f, 0.0f}, 0.0f), 0u) << "no speed cannot be planned";
    EXPECT_EQ(WalkFrames({0.0f, 0.0f}, {1e9f, 0.0f}, 1e-3f), 0u) << "too many frames are stepped instead";
}

class Walker : public Controller {
public:
    Watched<float> speed{0.0f};
    std::uint64_t arrived = 0;

    Task Go(Vec2 point) {
        co_await WalkTo(*node(), point, speed);
        arrived = scene()->frameCount();
    }
};

// The walk as it was stepped frame by frame, speed read on each frame.
struct Reference {
    Vec2 at;
    std::uint64_t arrived = 0;

    void Frame(std::uint64_t frame, Vec2 point, float speed) {
        if (arrived == 0 && at != point && WalkStep(at, point, static_cast<float>(kFrame) * speed)) {
            arrived = frame;
        }
    }
};

struct WalkCase {
    Vec2 from;
    Vec2 to;
    float speed;
    // The frame the speed changes on (0: never), and to what.
    std::uint64_t changeOn;
    float changedSpeed;
};

// In a scene, walking arrives on the frame and at the place stepping frame by frame does, with
// the frames run one by one or the idle ones passed over, also when the speed changes on the way.
TEST(WalkTest, AWalkArrivesOnTheSameFrameRunFrameByFrameOrPassedOverAndAfterASpeedChange) {
    const WalkCase cases[] = {
        {{0.0f, 0.0f}, {500.0f, 0.0f}, 180.0f, 0, 0.0f},
        {{-320.5f, 12.0f}, {410.25f, 12.0f}, 333.3f, 0, 0.0f},
        {{10.0f, 10.0f}, {-200.0f, 300.0f}, 95.0f, 0, 0.0f},
        {{0.0f, 0.0f}, {600.0f, 0.0f}, 120.0f, 40, 240.0f},
        {{0.0f, 0.0f}, {600.0f, 0.0f}, 240.0f, 20, 60.0f},
        {{5.0f, 0.0f}, {5.0f, 450.0f}, 180.0f, 30, 0.0f},
    };
    for (const WalkCase& c : cases) {
        for (bool skipping : {false, true}) {
            SCOPED_TRACE(std::to_string(c.to.x) + (skipping ? " passing over idle frames" : " frame by frame"));
            Scene scene("Walk");
            Walker* walker = scene.CreateNode("Walker")->AddComponent<Walker>();
            walker->node()->SetLocalPosition(c.from);
            walker->speed = c.speed;
            scene.Frame(kFrame);
            walker->StartTask(walker->Go(c.to));
            Reference reference{c.from};
            for (std::uint64_t frame = 2; frame < 2000 && walker->arrived == 0;) {
                if (c.changeOn != 0 && frame == c.changeOn) {
                    walker->speed = c.changedSpeed;
                }
                std::uint64_t idle = skipping ? scene.Look(kFrame).idleFrames : 0;
                if (c.changeOn >= frame) {
                    idle = std::min<std::uint64_t>(idle, c.changeOn - frame);
                }
                if (idle > 0) {
                    for (std::uint64_t i = 0; i < idle; ++i) {
                        reference.Frame(frame + i, c.to, walker->speed);
                    }
                    scene.Skip(idle, kFrame);
                    frame += idle;
                    continue;
                }
                reference.Frame(frame, c.to, walker->speed);
                scene.Frame(kFrame);
                if (c.changeOn != 0 && frame == c.changeOn && c.changedSpeed > 0.0f && walker->arrived == 0) {
                    EXPECT_EQ(walker->node()->localPosition(), reference.at) << "where the change finds it";
                }
                ++frame;
            }
            if (c.changedSpeed == 0.0f && c.changeOn != 0) {
                EXPECT_EQ(walker->arrived, c.changeOn) << "a walker that stops is put where it was going";
            } else {
                EXPECT_EQ(walker->arrived, reference.arrived);
            }
            EXPECT_EQ(walker->node()->localPosition(), c.to);
        }
    }
}

}  // namespace
