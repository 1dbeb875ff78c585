/*
 * Finds the data folder and makes it when it is missing. Resolve picks the first place that is
 * given and touches no disk; Prepare builds on it and does the creating, reporting failure through
 * an empty path.
 */
#include "platform/store/DataDirectory.h"

#include <cstdlib>
#include <system_error>

namespace {

constexpr const char* kFolderName = "quillfern";

// An environment variable that names an absolute path; relative values are ignored, as the base
// directory rules ask.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // Unset and set to nothing count alike, so both fall through to the next place.
    if (value == nullptr || *value == '\0') {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path DataDirectory::Resolve(const std::string& setting) {
    if (!setting.empty()) {
        // Taken as it is: unlike the environment's paths, a relative setting is accepted.
        return std::filesystem::path(setting);
    }
    if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME"); !xdg.empty()) {
        return xdg / kFolderName;
    }
    if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) {
        return home / ".local" / "share" / kFolderName;
    }
    return {};
}

std::filesystem::path DataDirectory::Prepare(const std::string& setting, std::string* error) {
    std::filesystem::path folder = Resolve(setting);
    if (folder.empty()) {
        if (error) {
            *error = "No data directory: give --data-dir, or set XDG_DATA_HOME or HOME";
        }
        return {};
    }
    std::error_code failure;
    // True when a folder was made, so one that already existed keeps its permissions.
    if (std::filesystem::create_directories(folder, failure)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, failure);
    }
    // By now failure holds the outcome of the creation and, for a new folder, of the permission
    // change.
    if (failure || !std::filesystem::is_directory(folder, failure)) {
        if (error) {
            *error = "Could not create the data directory " + folder.string() + ": " +
                     (failure ? failure.message() : "a file of that name is in the way");
        }
        return {};
    }
    return folder;
}
