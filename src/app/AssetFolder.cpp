#include "app/AssetFolder.h"

#include <system_error>

#include <SDL.h>

namespace {

constexpr int kLevelsUp = 6;

bool HoldsAssets(const std::filesystem::path& folder) {
    std::error_code problem;
    return std::filesystem::is_regular_file(folder / "config" / "configuration.json", problem);
}

}  // namespace

std::filesystem::path AssetFolder::Find(const std::string& setting) {
    if (!setting.empty()) {
        return setting;
    }
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path folder(base);
        SDL_free(base);
        if (folder.filename().empty()) {
            folder = folder.parent_path();
        }
        for (int level = 0; level <= kLevelsUp && !folder.empty(); ++level) {
            if (HoldsAssets(folder / "assets")) {
                return folder / "assets";
            }
            if (folder == folder.parent_path()) {
                break;
            }
            folder = folder.parent_path();
        }
    }
    return std::filesystem::current_path() / "assets";
}
