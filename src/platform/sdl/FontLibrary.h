#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <SDL_ttf.h>

// The game's two faces (regular, and bold for <b>) opened at the pixel sizes asked for. Each
// file is read once; faces are opened from memory per size and outline and the least recently
// used are closed past a small limit.
class FontLibrary {
public:
    // The family the game is drawn in.
    static constexpr const char* kFamily = "DejaVu Sans";
    // Faces kept open at once.
    static constexpr std::size_t kMaxOpenFaces = 48;

    // The font file fontconfig picks for the family, bold or not; empty when it finds none.
    static std::string FindWithFontconfig(const std::string& family, bool bold);

    // Reads both files (an empty path asks fontconfig); false with *error when one cannot be used.
    bool Open(const std::string& regularFile, const std::string& boldFile, std::string* error);

    // The face at a pixel size with an outline of that many pixels (0 for none); nullptr on failure.
    TTF_Font* Get(bool bold, int pixelSize, int outline = 0);

    ~FontLibrary();

private:
    using Key = std::tuple<bool, int, int>;
    struct Face {
        TTF_Font* font = nullptr;
        std::uint64_t lastUse = 0;
    };

    bool Read(const std::string& requested, bool bold, std::string& into, std::string* error);

    std::string regularData;
    std::string boldData;
    std::map<Key, Face> faces;
    std::uint64_t uses = 0;
};
