#pragma once

#include <filesystem>
#include <map>
#include <string>

// The designers' sound files that replace or add to the built-in clips: <name>.wav or <name>.ogg
// in the sounds folder, the clip name being the file name without its extension.
class SoundFiles {
public:
    // Clip name to file; .ogg wins over .wav of the same name. A missing folder gives none.
    static std::map<std::string, std::filesystem::path> Find(const std::filesystem::path& folder);
};
