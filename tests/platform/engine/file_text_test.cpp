#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/FileText.h"

namespace {

TEST(FileText, ReadsAFileWholeAndRefusesWhatIsNoFile) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qf_file_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string bytes("line one\r\nline two\0 and after a zero byte", 41);
    std::ofstream(folder / "text.txt", std::ios::binary) << bytes;
    std::ofstream(folder / "empty.txt", std::ios::binary);

    EXPECT_EQ(ReadWholeFile(folder / "text.txt"), bytes);
    EXPECT_EQ(ReadWholeFile(folder / "empty.txt"), std::string());
    EXPECT_EQ(ReadWholeFile(folder), std::nullopt) << "a folder is no file";
    EXPECT_EQ(ReadWholeFile(folder / "missing.txt"), std::nullopt);
    std::filesystem::remove_all(folder);
}

}  // namespace
