/*
 * Tests a single figure rig from JSON text to sampled pose. Most tests take SmallRig, change the
 * fields they care about, parse the result with ParseOrFail and check what Sample returns for a
 * given animation and time. The poses cover parent and child transforms, drawing order, looping,
 * easing, visibility and the fallback animation. The last two tests cover failure: Parse and Load
 * return no rig and put the file or field at fault into the error string.
 */
#include "RigFixture.h"

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;

TEST(FigureRigTest, ChildFollowsParentTurnAndScale) {
    // The arm hangs 10 units right of the body's pivot; the body's pivot stands at (0, -10).
    struct Case {
        const char* name;
        double bodyRotation, bodyScale, armRotation;
        double armX, armY, armAngle, armScale;
    };
    // The arm's offset is its attach point minus the body's pivot, (20, 40) - (10, 40) = (10, 0).
    // The body's scale and turn apply to that offset before its position (0, -10) is added. Y
    // grows downwards, so a quarter turn clockwise makes it (0, 10) and the arm lands at (0, 0).
    // Half a turn at half size makes it (-5, 0), which lands at (-5, -10). Angles add up: -90 and
    // 15 give -75.
    const Case cases[] = {
        {"at rest", 0, 1, 0, 10, -10, 0, 1},
        {"body turned a quarter clockwise", 90, 1, 0, 0, 0, 90, 1},
        {"body turned back a quarter", -90, 1, 15, 0, -20, -75, 1},
        {"body doubled", 0, 2, 0, 20, -10, 0, 2},
        {"body turned half and halved", 180, 0.5, 0, -5, -10, 180, 0.5},
    };
    for (const Case& c : cases) {
        json rig = SmallRig();
        // A channel with a single key keeps that value at all times, so the moment sampled below
        // does not matter.
        rig["animations"]["pose"] = {{"period", 1}, {"channels", {
            {"body", {{"rotation", {{"keys", {{0, c.bodyRotation}}}}}, {"scale", {{"keys", {{0, c.bodyScale}}}}}}},
            {"arm", {{"rotation", {{"keys", {{0, c.armRotation}}}}}}}}}};
        const FigureRig figure = ParseOrFail(rig);
        const Pose pose = figure.Sample("pose", 0.25);
        const PartTransform* arm = pose.Find("arm");
        ASSERT_NE(arm, nullptr);
        // The sine and cosine of a quarter turn are not exact in floating point, hence a tolerance
        // in place of equality.
        EXPECT_NEAR(arm->x, c.armX, 1e-9) << c.name;
        EXPECT_NEAR(arm->y, c.armY, 1e-9) << c.name;
        EXPECT_NEAR(arm->rotation, c.armAngle, 1e-9) << c.name;
        EXPECT_NEAR(arm->scaleX, c.armScale, 1e-9) << c.name;
        // A part turns and scales about its own pivot, so the body's position stays put in all the
        // cases.
        EXPECT_NEAR(pose.Find("body")->x, 0.0, 1e-9) << c.name;
        EXPECT_NEAR(pose.Find("body")->y, -10.0, 1e-9) << c.name;
    }
}

TEST(FigureRigTest, PartsComeOutInDrawingOrderEvenWhenAChildIsDrawnFirst) {
    json rig = SmallRig();
    std::swap(rig["parts"][0], rig["parts"][1]);   // the arm is drawn behind its parent
    const FigureRig figure = ParseOrFail(rig);
    const Pose pose = figure.Sample("idle", 0.0);
    ASSERT_EQ(pose.parts.size(), 2u);
    // The pose keeps the order of the parts array, since that is the order of drawing.
    EXPECT_EQ(pose.parts[0].part->name, "arm");
    EXPECT_EQ(pose.parts[1].part->name, "body");
    // The arm still gets its place from the body, although the body comes after it in the list.
    // Working out positions in plain array order would read the parent too early.
    EXPECT_NEAR(pose.parts[0].x, 10.0, 1e-9);
}

TEST(FigureRigTest, LoopsRepeatEachPeriodAndOneShotsHoldTheirEnd) {
    json rig = SmallRig();
    // Three whole cycles fit in the period, so the wave ends a lap where it began. The arm's keys
    // end at 10 but start at 0, so a time that rounding leaves a hair under a full lap must read
    // as the start of the next one, or the angle would be off by 10.
    rig["animations"]["wave"] = {{"period", 0.8}, {"channels", {
        {"body", {{"y", {{"amplitude", 5}, {"phase", 0.1}, {"cycles", 3}}}}},
        {"arm", {{"rotation", {{"keys", {{0, 0}, {0.3, 40}, {0.8, 10}}}, {"ease", "smooth"}}}}}}}};
    rig["animations"]["once"] = {{"period", 1.5}, {"loop", false}, {"channels", {
        {"arm", {{"rotation", {{"keys", {{0, 0}, {1.5, 60}}}}}}}}}};
    const FigureRig figure = ParseOrFail(rig);
    for (const double t : {0.0, 0.13, 0.4, 0.79}) {
        const Pose first = figure.Sample("wave", t);
        // Negative laps check that time before zero wraps upwards: 0.13 minus one lap is -0.67,
        // which must show the pose of 0.13.
        for (const double laps : {1.0, 3.0, 250.0, -1.0, -7.0}) {
            ExpectSamePose(first, figure.Sample("wave", t + laps * 0.8), "wave at " + std::to_string(t) + " plus " + std::to_string(laps) + " laps");
        }
    }
    const Pose end = figure.Sample("once", 1.5);
    EXPECT_NEAR(end.Find("arm")->rotation, 60.0, 1e-9);
    // Without looping, time is held within the period: 9.0 reads as 1.5, and -2.0 reads as 0.
    ExpectSamePose(end, figure.Sample("once", 9.0), "once long after its end");
    ExpectSamePose(figure.Sample("once", 0.0), figure.Sample("once", -2.0), "once before its start");
    // With no ease given the keys blend linearly, so half of 1.5 gives half of 60.
    EXPECT_NEAR(figure.Sample("once", 0.75).Find("arm")->rotation, 30.0, 1e-9);
}

TEST(FigureRigTest, KeysEaseBetweenValuesAndHoldOutsideThem) {
    struct Case {
        const char* ease;
        double t, expected;
    };
    // Keys (0.2, 10) and (0.6, 30): a quarter of the way is t = 0.3.
    const Case cases[] = {
        {"linear", 0.0, 10}, {"linear", 0.3, 15}, {"linear", 0.4, 20}, {"linear", 0.9, 30},
        {"smooth", 0.3, 10 + 20 * 0.15625}, {"smooth", 0.4, 20}, {"smooth", 0.6, 30},
        {"step", 0.3, 10}, {"step", 0.59, 10}, {"step", 0.6, 30},
    };
    for (const Case& c : cases) {
        json rig = SmallRig();
        // Replaces all the body's channels, including the fixture's rotation wave. The body
        // attaches at x = 0, so the sampled x is the key value itself. The period stays 2, which
        // leaves both keys inside it.
        rig["animations"]["idle"]["channels"]["body"] = {{"x", {{"keys", {{0.2, 10}, {0.6, 30}}}, {"ease", c.ease}}}};
        const FigureRig figure = ParseOrFail(rig);
        EXPECT_NEAR(figure.Sample("idle", c.t).Find("body")->x, c.expected, 1e-9) << c.ease << " at " << c.t;
    }
}

TEST(FigureRigTest, VisibilityAndFadeCarryFromParentToChild) {
    json rig = SmallRig();
    // The arm starts out hidden, so it appears in an animation that lists it under show.
    rig["parts"][1]["visible"] = false;
    rig["animations"]["carry"] = {{"period", 1}, {"show", {"arm"}}, {"channels", {{"body", {{"alpha", {{"keys", {{0, 0.5}}}}}}}}}};
    // Visibility keys switch without blending: the body is on at 0.2 and off at 0.7, having
    // changed at 0.5.
    rig["animations"]["blink"] = {{"period", 1}, {"show", {"arm"}}, {"channels", {{"body", {{"visible", {{"keys", {{0, 1}, {0.5, 0}}}}}}}}}};
    // Showing the child does not override a hidden parent, so the arm must stay invisible here.
    rig["animations"]["hidden"] = {{"period", 1}, {"hide", {"body"}}, {"show", {"arm"}}};
    const FigureRig figure = ParseOrFail(rig);

    EXPECT_FALSE(figure.Sample("idle", 0).Find("arm")->visible) << "hidden by default";
    const Pose carry = figure.Sample("carry", 0);
    EXPECT_TRUE(carry.Find("arm")->visible);
    // Alpha multiplies down the tree: the body's 0.5 times the arm's own 1.
    EXPECT_NEAR(carry.Find("arm")->alpha, 0.5, 1e-9) << "a child fades with its parent";
    EXPECT_TRUE(figure.Sample("blink", 0.2).Find("arm")->visible);
    EXPECT_FALSE(figure.Sample("blink", 0.7).Find("body")->visible);
    EXPECT_FALSE(figure.Sample("blink", 0.7).Find("arm")->visible) << "a hidden parent hides its child";
    EXPECT_FALSE(figure.Sample("hidden", 0).Find("arm")->visible);
}

TEST(FigureRigTest, UnknownAnimationPlaysTheFallback) {
    const FigureRig figure = ParseOrFail(SmallRig());
    const Pose pose = figure.Sample("dance", 0.5);
    // The pose names the animation that was really played, not the one asked for.
    EXPECT_EQ(pose.animation, "idle");
    ExpectSamePose(pose, figure.Sample("idle", 0.5), "unknown name");
    ExpectSamePose(figure.Sample("dance", 0.5), figure.Sample("idle", 0.5), "asked again");

    // Without an "idle", the first animation in the file stands in.
    const std::string text = R"({"size": [10, 10],
        "parts": [{"name": "body", "file": "body.svg", "size": [2, 2], "pivot": [1, 1], "attach": [0, 0]}],
        "animations": {"zoom": {"period": 1}, "amble": {"period": 1}}})";
    std::string error;
    const std::optional<FigureRig> rig = FigureRig::Parse(text, "small", "small.json", error);
    ASSERT_TRUE(rig.has_value()) << error;
    // The first animation goes by file order. "amble" would come first if the names were sorted,
    // as they are in a plain nlohmann::json object, so this tells the two orders apart.
    EXPECT_EQ(rig->Sample("idle", 0).animation, "zoom");
}

TEST(FigureRigTest, UnknownAnimationWarnsOncePerName) {
    const auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    const auto previous = spdlog::default_logger();
    // The warning goes to spdlog's default logger, so that logger is replaced for the length of
    // the sampling. The ring buffer holds 16 messages, more than the two expected.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    const FigureRig figure = ParseOrFail(SmallRig());
    // Sampling happens once per frame, so a warning on each call would flood the log. Five frames
    // of "dance" must leave one line.
    for (int frame = 0; frame < 5; ++frame) {
        figure.Sample("dance", frame / 60.0);
    }
    figure.Sample("leap", 0.0);
    figure.Sample("idle", 0.0);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests logging into this sink.
    spdlog::set_default_logger(previous);
    const std::vector<std::string> lines = sink->last_formatted();
    // One line each for "dance" and "leap"; "idle" exists and adds none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Figure small has no animation \"dance\"; playing \"idle\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"leap\""), std::string::npos) << lines[1];
}

TEST(FigureRigTest, BrokenRigNamesTheFieldAtFault) {
    struct Case {
        const char* what;
        json::json_pointer field;
        json value;          // null removes the field
        const char* error;
    };
    // Indices in the messages count from zero, so parts[1] is the arm. Some rows lean on the
    // fixture's values: the arm already has the body as parent, so giving the body the parent
    // "arm" closes a loop, and idle has a period of 2, so a key at 3 lies outside it.
    const Case cases[] = {
        {"no parts", json::json_pointer("/parts"), nullptr, "parts: is missing"},
        {"empty parts", json::json_pointer("/parts"), json::array(), "parts: expected a non-empty array"},
        {"part without file", json::json_pointer("/parts/1/file"), nullptr, "parts[1].file: is missing"},
        {"file outside the folder", json::json_pointer("/parts/0/file"), "../body.svg", "parts[0].file: expected a plain .svg"},
        {"file that is no SVG", json::json_pointer("/parts/0/file"), "body.png", "parts[0].file: expected a plain .svg"},
        {"pivot as text", json::json_pointer("/parts/0/pivot"), "middle", "parts[0].pivot: expected an array of two numbers"},
        {"pivot with text", json::json_pointer("/parts/0/pivot/1"), "x", "parts[0].pivot[1]: expected a number"},
        {"flat size", json::json_pointer("/parts/1/size"), json::array({6, 0}), "parts[1].size: expected a positive"},
        {"second part of one name", json::json_pointer("/parts/1/name"), "body", "parts[1].name: a second part named \"body\""},
        {"unknown parent", json::json_pointer("/parts/1/parent"), "torso", "parts[1].parent: no other part named \"torso\""},
        {"parents in a loop", json::json_pointer("/parts/0/parent"), "arm", "parents form a loop"},
        {"visible as text", json::json_pointer("/parts/0/visible"), "yes", "parts[0].visible: expected true or false"},
        {"no animations", json::json_pointer("/animations"), json::object(), "animations: expected at least one"},
        {"zero period", json::json_pointer("/animations/idle/period"), 0, "animations.idle.period: expected a positive"},
        {"loop as number", json::json_pointer("/animations/idle/loop"), 1, "animations.idle.loop: expected true or false"},
        {"channel of no part", json::json_pointer("/animations/idle/channels/tail"), json::object(), "animations.idle.channels.tail: no part named"},
        {"unknown channel", json::json_pointer("/animations/idle/channels/body/spin"), json::object({{"amplitude", 1}}), "animations.idle.channels.body.spin: unknown channel"},
        {"wave without amplitude", json::json_pointer("/animations/idle/channels/body/rotation"), json::object(), "channels.body.rotation.amplitude: is missing"},
        {"part cycles", json::json_pointer("/animations/idle/channels/body/rotation/cycles"), 1.5, "channels.body.rotation.cycles: expected a whole number"},
        {"falling keys", json::json_pointer("/animations/idle/channels/body/rotation"), json::parse(R"({"keys": [[0, 1], [1, 2], [0.5, 3]]})"), "rotation.keys[2]: time falls"},
        {"key after the period", json::json_pointer("/animations/idle/channels/body/rotation"), json::parse(R"({"keys": [[0, 1], [3, 2]]})"), "rotation.keys[1]: time lies outside the period"},
        {"unknown ease", json::json_pointer("/animations/idle/channels/body/rotation"), json::parse(R"({"keys": [[0, 1]], "ease": "bouncy"})"), "rotation.ease: expected linear, smooth or step"},
        {"visibility as a wave", json::json_pointer("/animations/idle/channels/body/visible"), json::object({{"amplitude", 1}}), "channels.body.visible: a visibility channel takes keys"},
        {"show of no part", json::json_pointer("/animations/idle/show"), json::array({"hat"}), "animations.idle.show[0]: no part named \"hat\""},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid rig, so the fault it adds is the one that gets
        // reported.
        json rig = SmallRig();
        if (c.value.is_null()) {
            // Assigning null would leave the field present, so it is erased from its parent object
            // to test a missing one.
            rig.at(c.field.parent_pointer()).erase(c.field.back());
        } else {
            // Indexing with a JSON pointer creates a member that is not there yet, such as the
            // parent of part 0 or the channel of an unknown part.
            rig[c.field] = c.value;
        }
        std::string error;
        EXPECT_FALSE(FigureRig::Parse(rig.dump(), "small", "small/rig.json", error).has_value()) << c.what;
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // message begins with the source name.
        EXPECT_EQ(error.rfind("small/rig.json: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(FigureRig::Parse("{\"size\": [1, 1], ", "small", "small/rig.json", error).has_value());
    // Text that does not parse has no field to name, so the whole message is compared.
    EXPECT_EQ(error, "small/rig.json: not valid JSON");
}

TEST(FigureRigTest, LoadNamesTheFigureAfterItsFolderAndNeedsEveryPartFile) {
    // The figure sits one level down so that its folder name, "otter", can be told from the
    // temporary root that is removed around the test.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_art_load_test" / "otter";
    std::filesystem::remove_all(folder.parent_path());
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_FALSE(FigureRig::Load(folder, error).has_value());
    EXPECT_NE(error.find("rig.json: cannot be read"), std::string::npos) << error;

    std::ofstream(folder / "rig.json") << SmallRig().dump();
    // The body's picture is written but not the arm's, so the load must get past the first part
    // and stop at parts[1].
    std::ofstream(folder / "body.svg") << "<svg/>";
    EXPECT_FALSE(FigureRig::Load(folder, error).has_value());
    EXPECT_NE(error.find("parts[1].file: \"arm.svg\" is not in the figure's folder"), std::string::npos) << error;

    std::ofstream(folder / "arm.svg") << "<svg/>";
    const std::optional<FigureRig> rig = FigureRig::Load(folder, error);
    ASSERT_TRUE(rig) << error;
    // The JSON holds no figure name, so this one can only come from the folder.
    EXPECT_EQ(rig->Name(), "otter");
    std::filesystem::remove_all(folder.parent_path());
}

}  // namespace
