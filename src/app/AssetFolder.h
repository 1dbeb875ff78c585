#pragma once

#include <filesystem>
#include <string>

// Where the game's assets (configuration, art, sounds) are: the --assets setting when given,
// else the nearest "assets" folder with a configuration file beside the program or above it
// (a build tree sits inside the source tree), else ./assets.
class AssetFolder {
public:
    static std::filesystem::path Find(const std::string& setting);
};
