#pragma once

#include "platform/art/FigureRig.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Every figure rig of the game, loaded from the figure folders and found by figure name.
class FigureLibrary {
public:
    // Loads <folder>/<figure>/rig.json for each subfolder that has one; a broken rig is logged,
    // recorded in Errors() and left out, the rest still load. False when any rig failed or the folder is missing.
    bool LoadFolder(const std::filesystem::path& folder);

    // The named figure, or nullptr when no such rig was loaded.
    const FigureRig* Find(const std::string& name) const;

    std::vector<std::string> Names() const;
    const std::vector<std::string>& Errors() const { return errors; }

private:
    std::map<std::string, FigureRig> rigs;
    std::vector<std::string> errors;
};
