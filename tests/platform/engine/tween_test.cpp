#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Image.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class TweenTest : public ::testing::Test {
protected:
    Scene scene{"Tweens"};
    Node* box = scene.CreateNode("Box");
    Node* other = scene.CreateNode("Other");
    TweenManager& tweens = scene.tweens();

    void Frames(int count, double frameTime = kFrame) {
        for (int i = 0; i < count; ++i) {
            scene.Frame(frameTime);
        }
    }
};

struct EndCase {
    std::string name;
    std::function<Tween&(TweenManager&, Node&)> make;
    std::function<std::vector<float>(Node&)> read;
    std::vector<float> end;
};

TEST_F(TweenTest, EveryKindLandsExactlyOnItsEndValue) {
    // Awkward values and an overshooting ease: the last frame must still write the end value itself.
    const EndCase cases[] = {
        {"move", [](TweenManager& t, Node& n) -> Tween& { return t.Move(n, {100.7f, 0.3f}, 0.7); },
         [](Node& n) { return std::vector<float>{n.localPosition().x, n.localPosition().y}; }, {100.7f, 0.3f}},
        {"scale", [](TweenManager& t, Node& n) -> Tween& { return t.Scale(n, 0.3f, 0.7); },
         [](Node& n) { return std::vector<float>{n.localScale().x, n.localScale().y}; }, {0.3f, 0.3f}},
        {"fade image", [](TweenManager& t, Node& n) -> Tween& { return t.Fade(*n.GetComponent<Image>(), 0.3f, 0.7); },
         [](Node& n) { return std::vector<float>{n.GetComponent<Image>()->color.a}; }, {0.3f}},
        {"fade text", [](TweenManager& t, Node& n) -> Tween& { return t.Fade(*n.GetComponent<Text>(), 0.1f, 0.7); },
         [](Node& n) { return std::vector<float>{n.GetComponent<Text>()->color.a}; }, {0.1f}},
        {"fill", [](TweenManager& t, Node& n) -> Tween& { return t.Fill(*n.GetComponent<Image>(), 0.7f, 0.7); },
         [](Node& n) { return std::vector<float>{n.GetComponent<Image>()->fillAmount}; }, {0.7f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh("Ends");
        Node* node = fresh.CreateNode("Node");
        node->SetLocalPosition({3.3f, -7.1f});
        node->AddComponent<Image>()->fillAmount = 0.1f;
        node->AddComponent<Text>("x");
        int completions = 0;
        c.make(fresh.tweens(), *node).SetEase(Ease::OutBack).OnComplete([&] { ++completions; });
        for (int i = 0; i < 41; ++i) {
            fresh.Frame(kFrame);
        }
        EXPECT_NE(c.read(*node), c.end) << "one frame before the end";
        EXPECT_EQ(completions, 0);
        fresh.Frame(kFrame);
        EXPECT_EQ(c.read(*node), c.end);
        EXPECT_EQ(completions, 1);
    }
}

struct EaseCase {
    Ease ease;
    double atHalf;
};

TEST_F(TweenTest, EasingsPinTheEndsAndShapeTheMiddle) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.5},
        {Ease::InQuad, 0.25},
        {Ease::OutQuad, 0.75},
        {Ease::InOutQuad, 0.5},
        {Ease::InCirc, 1.0 - std::sqrt(0.75)},
        {Ease::OutCirc, std::sqrt(0.75)},
        {Ease::InOutCirc, 0.5},
        {Ease::InBack, 2.70158 * 0.125 - 1.70158 * 0.25},
        {Ease::OutBack, 1.0 - 2.70158 * 0.125 + 1.70158 * 0.25},
        {Ease::OutBounce, 0.765625},
        {Ease::InBounce, 0.234375},
        {Ease::InOutSine, 0.5},
        {Ease::InSine, 1.0 - std::cos(std::numbers::pi / 4.0)},
        {Ease::OutCubic, 0.875},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, 0.5), c.atHalf, 1e-9);
    }
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0.0), 0.0);
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1.0), 1.0);
    }

    // A tween follows its ease: half-way through an accelerating circular move.
    tweens.Move(*box, {100.0f, 0.0f}, 1.0).SetEase(Ease::InCirc);
    Frames(5, 0.1);
    EXPECT_NEAR(box->localPosition().x, 100.0 * (1.0 - std::sqrt(0.75)), 1e-4);
}

TEST_F(TweenTest, LoopsRestartOrTurnBackAndCompleteOnceAtTheLastPass) {
    std::vector<float> yoyo;
    int yoyoDone = 0;
    tweens.Float(0.0f, 1.0f, 1.0, [&](float v) { yoyo.push_back(v); })
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++yoyoDone; });
    std::vector<float> restart;
    tweens.Float(0.0f, 1.0f, 1.0, [&](float v) { restart.push_back(v); }).SetLoops(2, LoopType::Restart);
    Frames(10, 0.25);

    EXPECT_EQ(yoyo, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(yoyoDone, 1);
    ASSERT_EQ(restart.size(), 8u);
    EXPECT_FLOAT_EQ(restart[2], 0.75f);
    EXPECT_FLOAT_EQ(restart[3], 0.0f) << "the second pass starts over";
    EXPECT_FLOAT_EQ(restart[6], 0.75f);
    EXPECT_EQ(restart[7], 1.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, AnEndlessYoyoKeepsSwingingAndNeverCompletes) {
    float value = -1.0f;
    int completions = 0;
    Tween& swing = tweens.Float(0.0f, 1.0f, 0.5, [&](float v) { value = v; })
                       .SetLoops(-1, LoopType::Yoyo)
                       .OnComplete([&] { ++completions; });
    WeakRef<Tween> handle(&swing);
    Frames(600, 0.125);  // 75 s: an odd number of half-second passes would end at the top
    EXPECT_TRUE(handle && handle->IsActive());
    EXPECT_NEAR(value, 0.0f, 1e-6);
    EXPECT_EQ(completions, 0);
}

struct KillCase {
    std::string name;
    bool complete;
    int completions;
    float value;
};

TEST_F(TweenTest, OnCompleteRunsOnceAndOnlyWhenTheTweenEnds) {
    const KillCase cases[] = {
        {"runs to the end", false, 1, 10.0f},
        {"killed", false, 0, 5.0f},
        {"killed with complete", true, 1, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene fresh("Completion");
        float value = 0.0f;
        int completions = 0;
        Tween& tween = fresh.tweens().Float(0.0f, 10.0f, 1.0, [&](float v) { value = v; }).OnComplete([&] {
            ++completions;
        });
        for (int i = 0; i < 5; ++i) {
            fresh.Frame(0.1);
        }
        if (c.name != "runs to the end") {
            tween.Kill(c.complete);
        }
        for (int i = 0; i < 20; ++i) {
            fresh.Frame(0.1);
        }
        EXPECT_EQ(completions, c.completions);
        EXPECT_NEAR(value, c.value, 1e-5);
    }
}

TEST_F(TweenTest, ADelayedTweenReadsItsStartWhenItBegins) {
    tweens.Move(*box, {20.0f, 0.0f}, 1.0).SetDelay(0.5);
    Frames(4, 0.1);
    EXPECT_EQ(box->localPosition(), (Vec2{0.0f, 0.0f}));
    box->SetLocalPosition({10.0f, 0.0f});  // moved during the delay
    Frames(6, 0.1);                         // 0.5 s into the tween
    EXPECT_NEAR(box->localPosition().x, 15.0f, 1e-4);
    Frames(5, 0.1);
    EXPECT_EQ(box->localPosition(), (Vec2{20.0f, 0.0f}));
}

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesOnTheNext) {
    std::vector<float> written;
    struct Maker {
        static Task Run(TweenManager& tweens, std::vector<float>& written) {
            co_await NextFrame();
            tweens.Float(0.0f, 1.0f, 1.0, [&written](float v) { written.push_back(v); });
        }
    };
    scene.tasks().Start(Maker::Run(tweens, written));
    Frames(1, 0.25);
    EXPECT_TRUE(written.empty()) << "made in frame 1 after its time was counted";
    Frames(1, 0.25);
    EXPECT_EQ(written, std::vector<float>{0.25f});
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatNodesTweensAlsoInsideSequences) {
    tweens.Move(*box, {100.0f, 0.0f}, 1.0);
    tweens.Scale(*box, 3.0f, 1.0);
    tweens.Move(*other, {50.0f, 0.0f}, 1.0);
    Sequence& sequence = tweens.CreateSequence();
    sequence.Append(tweens.Fade(*box->AddComponent<Image>(), 0.0f, 1.0)).Join(tweens.Scale(*other, 2.0f, 1.0));
    Frames(5, 0.1);
    Vec2 boxAt = box->localPosition();
    Vec2 boxScale = box->localScale();
    float boxAlpha = box->GetComponent<Image>()->color.a;

    EXPECT_EQ(tweens.KillTweensOf(box), 3);
    Frames(10, 0.1);
    EXPECT_EQ(box->localPosition(), boxAt);
    EXPECT_EQ(box->localScale(), boxScale);
    EXPECT_EQ(box->GetComponent<Image>()->color.a, boxAlpha);
    EXPECT_EQ(other->localPosition(), (Vec2{50.0f, 0.0f}));
    EXPECT_EQ(other->localScale(), (Vec2{2.0f, 2.0f}));
}

TEST_F(TweenTest, ATweenWhoseNodeIsDestroyedEndsWithoutTouchingIt) {
    int completions = 0;
    float written = 0.0f;
    auto* image = box->AddComponent<Image>();
    tweens.Fade(*image, 0.0f, 1.0).OnComplete([&] { ++completions; });
    tweens.Move(*box, {10.0f, 10.0f}, 1.0).OnComplete([&] { ++completions; });
    tweens.Float(0.0f, 1.0f, 1.0, [&](float v) { written = v; }).SetTarget(box).OnComplete([&] { ++completions; });
    Frames(3, 0.1);
    box->Destroy();
    Frames(1, 0.1);  // the node goes at the end of this frame
    float before = written;
    Frames(10, 0.1);  // ASan reports any write into the freed node or image
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(written, before);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, ASequencePlaysAppendedPartsInTurnAndJoinedPartsTogether) {
    // The crystal reward: grow, then shrink while flying to the counter. Frames land exactly on
    // the callbacks, which must still run once each.
    box->SetLocalScale(0.0f);
    std::vector<std::string> events;
    Sequence& flight = tweens.CreateSequence();
    flight.Append(tweens.Scale(*box, 1.0f, 0.25))
        .AppendCallback([&] { events.push_back("grown"); })
        .Append(tweens.Scale(*box, 0.5f, 0.5))
        .Join(tweens.Move(*box, {100.0f, 200.0f}, 0.5).SetEase(Ease::InCirc))
        .AppendInterval(0.25)
        .AppendCallback([&] { events.push_back("landed"); });
    flight.OnComplete([&] { events.push_back("complete"); });

    Frames(2, 0.125);
    EXPECT_EQ(box->localScale(), (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(box->localPosition(), (Vec2{0.0f, 0.0f}));
    Frames(4, 0.125);
    EXPECT_EQ(box->localScale(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(box->localPosition(), (Vec2{100.0f, 200.0f}));
    EXPECT_EQ(events, std::vector<std::string>{"grown"}) << "the interval is still running";
    Frames(4, 0.125);
    EXPECT_EQ(events, (std::vector<std::string>{"grown", "landed", "complete"}));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, ASequenceRefusesTweensItCannotOwn) {
    Tween& running = tweens.Move(*box, {1.0f, 0.0f}, 1.0);
    Frames(1);
    Sequence& sequence = tweens.CreateSequence();
    sequence.Append(running).Append(sequence);
    Scene elsewhere("Elsewhere");
    sequence.Append(elsewhere.tweens().Move(*elsewhere.CreateNode("Far"), {1.0f, 0.0f}, 1.0));
    EXPECT_EQ(sequence.duration(), 0.0);
    Frames(1);
    EXPECT_TRUE(running.IsActive()) << "a refused tween goes on by itself";
}

}  // namespace
