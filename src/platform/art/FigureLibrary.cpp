/*
 * Scans a folder for rigs, parses each one and keeps the good ones in a map keyed by figure name.
 * Failures collect in a list that successive loads add to, so one broken figure does not stop the
 * others.
 */
#include "platform/art/FigureLibrary.h"

#include <spdlog/spdlog.h>

#include <algorithm>

bool FigureLibrary::LoadFolder(const std::filesystem::path& folder) {
    std::error_code failure;
    std::vector<std::filesystem::path> figureFolders;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        std::error_code ignored;
        if (entry.is_directory(ignored) && std::filesystem::exists(entry.path() / "rig.json", ignored)) {
            figureFolders.push_back(entry.path());
        }
    }
    if (failure) {
        errors.push_back(folder.string() + ": cannot list the figure folders (" + failure.message() + ")");
        spdlog::error("{0}", errors.back());
        return false;
    }
    // Directory order is unspecified, so sorting gives errors the same order on every run.
    std::sort(figureFolders.begin(), figureFolders.end());
    bool allLoaded = true;
    for (const auto& figureFolder : figureFolders) {
        std::string error;
        std::optional<FigureRig> rig = FigureRig::Load(figureFolder, error);
        if (!rig) {
            errors.push_back(error);
            spdlog::error("{0}", error);
            allLoaded = false;
            continue;
        }
        // The name is copied first because the next line moves the rig that owns it.
        const std::string name = rig->Name();
        rigs.insert_or_assign(name, std::move(*rig));
    }
    return allLoaded;
}

// The pointer refers into the map, so it must not outlive the library.
const FigureRig* FigureLibrary::Find(const std::string& name) const {
    const auto found = rigs.find(name);
    return found == rigs.end() ? nullptr : &found->second;
}

std::vector<std::string> FigureLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, rig] : rigs) {
        names.push_back(name);
    }
    return names;
}
