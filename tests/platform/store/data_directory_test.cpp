/*
 * Checks how the data folder is chosen from a setting and the environment, and how it is then
 * created. ScopedEnvironment changes the process-wide variables for one case and puts them back,
 * so the cases do not affect each other.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/store/DataDirectory.h"
#include "platform/store/TempDirectory.h"

namespace {

// Sets or clears an environment variable for one scope, restoring it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copies the text, because the pointer from getenv may become invalid once the
            // variable is changed.
            old_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty optional means the variable was unset, which differs from set but empty, so it is
    // removed again.
    ~ScopedEnvironment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectoryTest, SettingWinsThenDataHomeThenHome) {
    // For the two variables nullptr means unset and "" means set but empty.
    struct Case {
        const char* name;
        const char* setting;
        const char* dataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"setting", "/srv/player", "/xdg", "/home/p", "/srv/player"},
        {"data home", "", "/xdg", "/home/p", "/xdg/quillfern"},
        {"relative data home is ignored", "", "relative/xdg", "/home/p", "/home/p/.local/share/quillfern"},
        {"empty data home is ignored", "", "", "/home/p", "/home/p/.local/share/quillfern"},
        {"home only", "", nullptr, "/home/p", "/home/p/.local/share/quillfern"},
        {"nothing known", "", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(DataDirectory::Resolve(c.setting), std::filesystem::path(c.expected));
    }
}

TEST(DataDirectoryTest, PrepareCreatesTheFolderOwnerOnlyAndReportsWhatBlocksIt) {
    TempDirectory temp;
    ScopedEnvironment dataHome("XDG_DATA_HOME", (temp.path() / "share").c_str());
    std::string error;
    std::filesystem::path folder = DataDirectory::Prepare("", &error);
    EXPECT_EQ(folder, temp.path() / "share" / "quillfern") << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Exactly 0700: any right for group or others fails.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(DataDirectory::Prepare("", &error), folder) << "an existing folder is fine";

    // A plain file now stands where the folder should be.
    std::ofstream(temp.path() / "blocker") << "a file";
    EXPECT_EQ(DataDirectory::Prepare((temp.path() / "blocker").string(), &error), std::filesystem::path());
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
}

}  // namespace
