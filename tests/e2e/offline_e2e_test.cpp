/*
 * Plays the game on a seeded save, then again with its clock moved two hours on, and checks that
 * the earnings of the absence are offered, collected and paid just once. The runs are linked by
 * the data folder: SeedSave fills the store before the first run and Saved reads it back after
 * each one. The sums offered and taken come from the log, the cash from the store, so that one can
 * be checked against the other. A second test checks that unusable clock offsets end the program
 * with exit code 1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "platform/engine/Clock.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(QF_SOURCE_DIR) / "assets";
// Text, because it is passed as a program argument; the bounds in the test repeat it as 7200.0, so
// the two must change together.
constexpr const char* kTwoHoursLater = "7200";
constexpr double kIdleCash = 10.0;
// Seconds of play until the main screen shows, the offer is up and its coins have landed.
constexpr const char* kCollectAt = "15";
constexpr const char* kPlayFor = "21";
// Real seconds between one run's quit and the next run's offer, at the most.
constexpr double kLongestGap = 600.0;
constexpr const char* kOffered = "Offline earnings offered: ";
constexpr const char* kTaken = "Offline earnings taken: ";

// The number the log line starting with prefix gives; nothing when there is no such line.
std::optional<double> Logged(const std::string& output, const std::string& prefix) {
    std::size_t at = output.find(prefix);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // stod stops at the first character that does not belong to the number, so the rest of the log
    // does no harm. It throws when no number follows the prefix.
    return std::stod(output.substr(at + prefix.size()));
}

// The game played in a data folder of its own, quit, and started again later.
class OfflineRun : public ScratchFolderTest {
protected:
    OfflineRun() : ScratchFolderTest("qf_offline_e2e_") {}
    void SetUp() override {
        std::string error;
        auto loaded = Configuration::Load((kAssets / "config" / "configuration.json").string(), &error);
        ASSERT_TRUE(loaded) << error;
        configuration = *loaded;
        // The base class sets folder, which data() builds on, so it has to run before the next
        // line.
        ScratchFolderTest::SetUp();
        std::filesystem::create_directories(data());
    }

    std::filesystem::path data() const { return folder / "data"; }
    std::filesystem::path store() const { return data() / SqlitePreferenceStore::kFileName; }

    // A new game whose tree earns kIdleCash a second while away and nothing while it runs (no
    // fairy works), so that every fruit gained comes from the offer.
    void SeedSave() {
        std::string error;
        auto preferences = SqlitePreferenceStore::Open(store(), &error);
        ASSERT_TRUE(preferences) << error;
        RealClock clock;
        // The save starts from the real present time, so that the first run, started right after
        // it, finds no absence to pay for.
        Database database(configuration, GameUtilities::DateTime::Now(clock));
        database.restaurant[0].idleCash = kIdleCash;
        std::optional<std::string> text = DatabaseJson::ToText(database, &error);
        ASSERT_TRUE(text) << error;
        ASSERT_TRUE(preferences->SetString(configuration.general.dataName, *text));
    }

    std::optional<Database> Saved() {
        std::string error;
        auto preferences = SqlitePreferenceStore::Open(store(), &error);
        if (!preferences) {
            // ASSERT macros return without a value and cannot be used in a function that returns
            // one; the failure is recorded by hand, and the caller asserts on the result.
            ADD_FAILURE() << error;
            return std::nullopt;
        }
        std::optional<Database> saved =
            DatabaseJson::FromText(preferences->GetString(configuration.general.dataName), &error);
        EXPECT_TRUE(saved) << error;
        return saved;
    }

    ProgramRun Quillfern(std::vector<std::string> arguments, const std::string& logName) {
        std::vector<std::string> all = {"--headless", "--backend", "off", "--data-dir", data().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return ProgramRun::Start(QF_QUILLFERN, all, folder / logName);
    }

    Configuration configuration;
};

TEST_F(OfflineRun, TwoHoursLaterTheOfferIsCollectedOnce) {
    SeedSave();
    ProgramRun played = Quillfern({"--seconds", "12"}, "played.log");
    ASSERT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(played.output.find(kOffered), std::string::npos) << "nothing is due at once\n" << played.output;
    std::optional<Database> before = Saved();
    ASSERT_TRUE(before);

    std::ofstream(folder / "collect.txt") << std::string(kCollectAt) + " tap Popup Canvas/OfflinePopup/Panel/CollectButton\n";
    ProgramRun later = Quillfern({"--clock-offset", kTwoHoursLater, "--script", (folder / "collect.txt").string(),
                                  "--seconds", kPlayFor},
                                 "later.log");
    ASSERT_EQ(later.exitCode, 0) << later.output;
    EXPECT_EQ(later.output.find("no active node"), std::string::npos) << later.output;
    std::optional<double> offered = Logged(later.output, kOffered);
    std::optional<double> taken = Logged(later.output, kTaken);
    ASSERT_TRUE(offered) << later.output;
    ASSERT_TRUE(taken) << later.output;
    EXPECT_EQ(*taken, *offered);
    // At 10 a second the offer lies between 10 * 7200 = 72000 and 10 * 7800 = 78000; the margin
    // covers the real time spent between the runs.
    EXPECT_GE(*offered, kIdleCash * 7200.0);
    EXPECT_LE(*offered, kIdleCash * (7200.0 + kLongestGap));
    std::optional<Database> after = Saved();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->cash, before->cash + *taken) << "every coin landed and paid";

    // The offset is the same as before, so on the game's clock this run begins moments after the
    // last one ended, not two hours later.
    ProgramRun again = Quillfern({"--clock-offset", kTwoHoursLater, "--seconds", "12"}, "again.log");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(again.output.find(kOffered), std::string::npos) << "the absence was paid already\n" << again.output;
    std::optional<Database> last = Saved();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->cash, after->cash);
}

TEST_F(OfflineRun, AClockOffsetThatIsNoNumberIsRefused) {
    // The first holds no number at all, the second is one far beyond any usable time, and the
    // third is a word that number parsers commonly accept.
    for (const char* bad : {"soon", "1e300", "nan"}) {
        SCOPED_TRACE(bad);
        ProgramRun run = Quillfern({"--clock-offset", bad, "--seconds", "1"}, "refused.log");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find("--clock-offset takes a number of seconds"), std::string::npos) << run.output;
    }
}

}  // namespace
