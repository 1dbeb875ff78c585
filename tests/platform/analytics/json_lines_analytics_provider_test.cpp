/*
 * Checks that logged events reach the disk as one JSON object per line. Each test builds a
 * provider on a path inside a temporary folder, logs through it and then looks at the file system.
 * ReadLines parses the file back line by line, so a malformed line throws.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/JsonLinesAnalyticsProvider.h"
#include "platform/store/TempDirectory.h"

namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

TEST(JsonLinesAnalyticsProviderTest, AppendsOneStampedLinePerEventKeepingParameterOrderAndTypes) {
    TempDirectory folder;
    std::filesystem::path file = folder.path() / JsonLinesAnalyticsProvider::kFileName;
    double now = 1798027466.25;
    {
        // The clock holds now by reference, so adding 1.5 between events moves the second stamp
        // from 1798027466.25 to 1798027467.75. Both values are exact in a double and can be
        // compared for equality.
        JsonLinesAnalyticsProvider provider(file, [&now] { return now; });
        provider.LogEvent({"RateUs", {}});
        now += 1.5;
        provider.LogEvent({"earn_virtual_currency",
                           {{"virtual_currency_name", std::string("Tree_Coins")}, {"value", 0.25}, {"level", std::int64_t{9000000000}}}});
    }
    // A second provider on the same path must add to the two lines already there, not truncate
    // them.
    JsonLinesAnalyticsProvider reopened(file, [] { return 5.0; });
    reopened.LogEvent({"tutorial", {{"action_name", std::string("Step3\n\"quoted\"")}}});

    std::vector<nlohmann::json> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"name":"RateUs","time":1798027466.25,"params":[]})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"name":"earn_virtual_currency","time":1798027467.75,"params":[)"
                                              R"({"name":"virtual_currency_name","value":"Tree_Coins"},)"
                                              R"({"name":"value","value":0.25},{"name":"level","value":9000000000}]})"));
    // JSON numbers compare by value whether integer or float, so the stored type needs its own
    // check.
    EXPECT_TRUE(lines[1]["params"][1]["value"].is_number_float());
    EXPECT_TRUE(lines[1]["params"][2]["value"].is_number_integer());
    EXPECT_EQ(lines[2]["params"][0]["value"], "Step3\n\"quoted\"");
}

TEST(JsonLinesAnalyticsProviderTest, FileThatCannotBeOpenedDropsEventsQuietly) {
    TempDirectory folder;
    JsonLinesAnalyticsProvider provider(folder.path() / "missing" / "analytics.jsonl");
    provider.LogEvent({"RateUs", {}});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace
