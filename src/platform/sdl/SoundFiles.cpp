/*
 * Lists one folder, without its subfolders, into a map from file stem to path, skipping anything
 * that is not a .wav or .ogg file.
 */
#include "platform/sdl/SoundFiles.h"

#include <system_error>

std::map<std::string, std::filesystem::path> SoundFiles::Find(const std::filesystem::path& folder) {
    std::map<std::string, std::filesystem::path> files;
    std::error_code problem;
    for (const auto& entry : std::filesystem::directory_iterator(folder, problem)) {
        const std::filesystem::path& path = entry.path();
        std::string extension = path.extension().string();
        if (!entry.is_regular_file(problem) || (extension != ".wav" && extension != ".ogg")) {
            continue;
        }
        std::string name = path.stem().string();
        // Listing order is unspecified, so .ogg overwrites while .wav fills only a free name.
        if (extension == ".ogg" || !files.contains(name)) {
            files[name] = path;
        }
    }
    return files;
}
