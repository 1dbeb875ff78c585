#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the game's assets (configuration, art, sounds) are: the --assets setting when given, else
// the first of the candidates that holds a configuration file.
class AssetFolder {
public:
    // The folder; empty, with *error naming the places looked at, when none holds the assets.
    static std::filesystem::path Find(const std::string& setting, std::string* error);
    // In order: the data folder of an install beside the program (<prefix>/share/quillfern/assets
    // for <prefix>/bin/quillfern, wherever the prefix was moved), the source tree the program was
    // built from, and the data folder of the prefix it was built for.
    static std::vector<std::filesystem::path> Candidates(const std::filesystem::path& programFolder);
    // Whether folder holds the game's configuration file.
    static bool HoldsAssets(const std::filesystem::path& folder);
};
