#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "economy/DatabaseJson.h"
#include "economy/RichSave.h"
#include "platform/engine/FileText.h"

namespace {

// RichSave() as players' saves hold it; never regenerate it with the code under test.
std::string RichSaveFile() {
    const std::string path = std::string(QF_SOURCE_DIR) + "/tests/economy/data/rich_save.json";
    std::optional<std::string> text = ReadWholeFile(path);
    EXPECT_TRUE(text.has_value()) << "cannot read " << path;
    return text.value_or("");
}

TEST(SaveFormatTest, StoredSaveReadsAndWritesBackByteForByte) {
    const std::string stored = RichSaveFile();
    ASSERT_FALSE(stored.empty());
    std::string error;
    std::optional<Database> database = DatabaseJson::FromText(stored, &error);
    ASSERT_TRUE(database.has_value()) << error;
    std::optional<std::string> written = DatabaseJson::ToText(*database, &error);
    ASSERT_TRUE(written.has_value()) << error;
    EXPECT_EQ(*written, stored);
}

TEST(SaveFormatTest, RecordIsWrittenInTheStoredBytes) {
    std::string error;
    std::optional<std::string> written = DatabaseJson::ToText(RichSave(), &error);
    ASSERT_TRUE(written.has_value()) << error;
    EXPECT_EQ(*written, RichSaveFile());
}

// Each key lands in its own member: a reader and a writer that swapped two fields alike would still
// write back the same bytes.
TEST(SaveFormatTest, StoredSaveReadsIntoTheRecordItWasWrittenFrom) {
    std::string error;
    std::optional<Database> database = DatabaseJson::FromText(RichSaveFile(), &error);
    ASSERT_TRUE(database.has_value()) << error;
    Database expected = RichSave();
    expected.restaurant[1].profile[0].lastActive = kRichSaveBadTextAsWritten;
    EXPECT_EQ(*database, expected);
}

}  // namespace
