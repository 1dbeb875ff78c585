/*
 * Settles on an assets folder by trying candidates in order of preference and taking the first
 * that holds the configuration file; a folder given by the setting skips the search.
 */
#include "app/AssetFolder.h"

#include <system_error>

#include <SDL.h>

bool AssetFolder::HoldsAssets(const std::filesystem::path& folder) {
    // With the error code, a folder that cannot be read counts as not holding the assets, where
    // the other overload would throw.
    std::error_code problem;
    return std::filesystem::is_regular_file(folder / "config" / "configuration.json", problem);
}

std::vector<std::filesystem::path> AssetFolder::Candidates(const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> candidates;
    if (!programFolder.empty()) {
        candidates.push_back((programFolder / QF_ASSETS_FROM_PROGRAM).lexically_normal());
    }
    candidates.emplace_back(QF_SOURCE_ASSETS);
    candidates.emplace_back(QF_INSTALLED_ASSETS);
    return candidates;
}

std::filesystem::path AssetFolder::Find(const std::string& setting, std::string* error) {
    if (!setting.empty()) {
        // Taken unchecked: a wrong setting does not fall back to another folder.
        return setting;
    }
    std::filesystem::path programFolder;
    if (char* base = SDL_GetBasePath()) {
        programFolder = base;
        // SDL leaves the string to the caller, so it is freed once copied.
        SDL_free(base);
    }
    std::string looked;
    for (const std::filesystem::path& candidate : Candidates(programFolder)) {
        if (HoldsAssets(candidate)) {
            return candidate;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    *error = "no assets folder with config/configuration.json in " + looked + "; give --assets";
    return {};
}
