#pragma once

#include <filesystem>
#include <string>

// The player's data directory, where the preference store and the analytics file live: the
// --data-dir setting when given, else $XDG_DATA_HOME/quillfern, else $HOME/.local/share/quillfern.
class DataDirectory {
public:
    // The folder to use; setting is the --data-dir value, empty when not given. Empty when neither the
    // setting nor the environment names a place.
    static std::filesystem::path Resolve(const std::string& setting);

    // Resolves the folder and creates it (owner-only, with its parents) when missing; an empty path
    // with *error set when that fails.
    static std::filesystem::path Prepare(const std::string& setting, std::string* error);
};
