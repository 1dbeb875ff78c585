/*
 * Tests the loading of a whole folder of figures, first with the shipped rigs and then with a
 * folder built to contain a broken one. The first test loads the shipped folder itself and reports
 * each load error; the two after it sample the copy shared through Shipped. The tables of figure,
 * animation and part names here must follow the rigs and the game when names change.
 */
#include "RigFixture.h"

#include "platform/art/FigureLibrary.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

std::filesystem::path ShippedFigures() {
    return std::filesystem::path(QF_SOURCE_DIR) / "assets" / "art" / "figures";
}

// The shipped rigs, loaded once for the whole program.
const FigureLibrary& Shipped() {
    // A local static is built on the first call and then reused, so the files are parsed once for
    // the tests that share it. The load result is not checked here; the test that loads the
    // shipped folder for itself lists the errors.
    static const FigureLibrary library = [] {
        FigureLibrary loaded;
        loaded.LoadFolder(ShippedFigures());
        return loaded;
    }();
    return library;
}

// The animation names the game plays on each figure.
const std::map<std::string, std::vector<std::string>>& PlayedAnimations() {
    // Figures that share a list must have each animation in it.
    static const std::vector<std::string> walker = {"idle", "walk_no_fruit", "walk_fruit", "take_fruit", "drop_fruit"};
    static const std::vector<std::string> fairy = {"idle", "test"};
    static const std::map<std::string, std::vector<std::string>> names = {
        {"weasel", walker}, {"seller", walker},
        {"bird", {"idle", "fruit_take_drop", "idle_full"}},
        {"monkey", {"idle_basket_empty", "idle_basket_full"}},
        {"sloth", {"idle", "sleep", "wake_up", "disappear"}},
        {"fairy_junior", fairy}, {"fairy_senior", fairy}, {"fairy_expert", fairy}, {"fairy_master", fairy},
        {"toucan", {"flight_normal", "flight_heavy"}},
    };
    return names;
}

TEST(FigureLibraryTest, EveryShippedRigLoadsWithTheAnimationsTheGamePlays) {
    FigureLibrary library;
    EXPECT_TRUE(library.LoadFolder(ShippedFigures()));
    // One failure per error shows all the broken rigs in a single run.
    for (const std::string& error : library.Errors()) {
        ADD_FAILURE() << error;
    }
    for (const auto& [figure, animations] : PlayedAnimations()) {
        const FigureRig* rig = library.Find(figure);
        ASSERT_NE(rig, nullptr) << figure;
        for (const std::string& animation : animations) {
            EXPECT_TRUE(rig->HasAnimation(animation)) << figure << " lacks " << animation;
        }
    }
    EXPECT_EQ(library.Find("dragon"), nullptr);
}

TEST(FigureLibraryTest, ShippedLoopsAreSeamlessAndTheSlothsOneShotsHold) {
    // Anything not listed here is expected to loop, so a new one-shot animation has to be added.
    const std::map<std::string, std::set<std::string>> oneShots = {{"sloth", {"wake_up", "disappear"}}};
    for (const std::string& figure : Shipped().Names()) {
        const FigureRig& rig = *Shipped().Find(figure);
        for (const auto& [name, animation] : rig.Animations()) {
            const std::string what = figure + " " + name;
            // The contains test must come first, because at throws for a figure that has no entry.
            const bool oneShot = oneShots.contains(figure) && oneShots.at(figure).contains(name);
            EXPECT_EQ(animation.loop, !oneShot) << what;
            if (!animation.loop) {
                // A one-shot must stand still once its period is over, so its end and a moment 5.0
                // later give the same pose.
                ExpectSamePose(rig.Sample(name, animation.period), rig.Sample(name, animation.period + 5.0), what);
                continue;
            }
            for (const double fraction : {0.0, 0.3, 0.77}) {
                const double t = fraction * animation.period;
                // Compares the same point of the loop two laps on: with a period of 2, the
                // fraction 0.3 compares t = 0.6 with t = 4.6.
                ExpectSamePose(rig.Sample(name, t), rig.Sample(name, t + 2.0 * animation.period), what + " at " + std::to_string(t));
            }
        }
    }
}

TEST(FigureLibraryTest, CarriedThingsShowOnlyInTheirAnimations) {
    struct Case {
        const char* figure;
        const char* part;
        const char* animation;
        bool visible;
    };
    const Case cases[] = {
        {"weasel", "fruit", "walk_fruit", true}, {"weasel", "fruit", "walk_no_fruit", false}, {"weasel", "fruit", "idle", false},
        {"seller", "fruit", "walk_fruit", true}, {"seller", "fruit", "walk_no_fruit", false},
        {"monkey", "basket_fruit", "idle_basket_full", true}, {"monkey", "basket_fruit", "idle_basket_empty", false},
        {"toucan", "basket", "flight_heavy", true}, {"toucan", "basket", "flight_normal", false},
        {"fairy_master", "sparkle", "test", true}, {"fairy_junior", "sparkle", "idle", false},
        {"sloth", "zzz", "sleep", true}, {"sloth", "zzz", "idle", false},
    };
    for (const Case& c : cases) {
        const FigureRig* rig = Shipped().Find(c.figure);
        ASSERT_NE(rig, nullptr) << c.figure;
        const double period = rig->Animations().at(c.animation).period;
        // Visibility can be keyed over time, so it has to hold at each quarter of the period and
        // not just at the start.
        for (const double fraction : {0.0, 0.25, 0.5, 0.75}) {
            const Pose pose = rig->Sample(c.animation, fraction * period);
            const PartTransform* part = pose.Find(c.part);
            // A hidden part is still listed in the pose with visible set to false, so a null here
            // means that the rig has no such part.
            ASSERT_NE(part, nullptr) << c.figure << " " << c.part;
            EXPECT_EQ(part->visible, c.visible) << c.figure << " " << c.part << " in " << c.animation << " at " << fraction;
        }
    }
}

TEST(FigureLibraryTest, ABrokenRigIsReportedAndTheOthersStillLoad) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_art_library_test";
    // Clears what an earlier run may have left behind, since a failed assertion returns before the
    // cleanup at the end.
    std::filesystem::remove_all(folder);
    for (const char* figure : {"good", "bad"}) {
        std::filesystem::create_directories(folder / figure);
        // Loading needs the part files to exist, and this stub is enough for the good rig to pass.
        std::ofstream(folder / figure / "body.svg") << "<svg/>";
        std::ofstream(folder / figure / "arm.svg") << "<svg/>";
    }
    std::ofstream(folder / "good" / "rig.json") << SmallRig().dump();
    nlohmann::json broken = SmallRig();
    // The negative period is the one fault in this rig, which is why exactly one error naming that
    // field is expected.
    broken["animations"]["idle"]["period"] = -1;
    std::ofstream(folder / "bad" / "rig.json") << broken.dump();
    // A subfolder with no rig in it must be passed over without adding an error.
    std::filesystem::create_directories(folder / "notes");

    FigureLibrary library;
    // One bad rig makes the whole call return false even though the good one is kept, so false
    // does not mean that the library is empty.
    EXPECT_FALSE(library.LoadFolder(folder));
    ASSERT_EQ(library.Errors().size(), 1u);
    EXPECT_NE(library.Errors()[0].find("animations.idle.period"), std::string::npos) << library.Errors()[0];
    EXPECT_NE(library.Errors()[0].find("bad"), std::string::npos) << library.Errors()[0];
    EXPECT_NE(library.Find("good"), nullptr);
    EXPECT_EQ(library.Find("bad"), nullptr);
    EXPECT_EQ(library.Names(), std::vector<std::string>{"good"});

    FigureLibrary missing;
    // A folder that does not exist is itself reported as one error.
    EXPECT_FALSE(missing.LoadFolder(folder / "nowhere"));
    EXPECT_EQ(missing.Errors().size(), 1u);
    std::filesystem::remove_all(folder);
}

}  // namespace
