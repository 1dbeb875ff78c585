#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <SDL_ttf.h>

struct _FcConfig;

// Which of the game's faces a label is drawn in.
enum class FontRole { Body, Display };

// The game's faces opened at the pixel sizes asked for: a plain face for body text (regular, and
// bold for <b>), a rounded display face for titles, buttons and counters, and fallback faces that
// fontconfig finds for characters neither has (other scripts, emoji). Each file is read once, a
// fallback's only when a text needs it; faces are opened from memory per size and outline and the
// least recently used are closed past a small limit.
class FontLibrary {
public:
    // The family of body text.
    static constexpr const char* kFamily = "DejaVu Sans";
    // The family of titles, buttons and counters: rounded, heavy enough under an outline, and narrow
    // figures, so that counters hold long amounts.
    static constexpr const char* kDisplayFamily = "Dosis";
    // Faces kept open at once.
    static constexpr std::size_t kMaxOpenFaces = 64;

    // A stretch of text that one face draws; scale is below 1 for a face whose glyphs come at a
    // fixed size larger than asked (colour emoji), which is then drawn smaller.
    struct Segment {
        std::string text;
        TTF_Font* font = nullptr;
        double scale = 1.0;
        // The ISO 15924 tag of a right-to-left script the stretch is in (its words then read from
        // the right and its letters join); empty for left to right.
        std::string rightToLeftScript;
    };

    // Sets the segment's font to shape the segment's script; due before each measure or render
    // of it, as one face may draw stretches of both directions.
    static void Shape(const Segment& segment);

    // The font file fontconfig picks for the family, bold or not; empty when it finds none.
    static std::string FindWithFontconfig(const std::string& family, bool bold);

    // Reads the body files (an empty path asks fontconfig) and the display face; false with *error
    // when a body file cannot be used. A missing display face falls back to the body face.
    bool Open(const std::string& regularFile, const std::string& boldFile, std::string* error);

    // The body face at a pixel size with an outline of that many pixels (0 for none); nullptr on failure.
    TTF_Font* Get(bool bold, int pixelSize, int outline = 0);
    // The face of a role.
    TTF_Font* Get(FontRole role, bool bold, int pixelSize, int outline = 0);

    // The text cut where the face that draws it changes: the role's face where it has the glyph,
    // else the first fallback that has it (the role's face again, as boxes, when none has).
    std::vector<Segment> Segments(const std::string& text, FontRole role, bool bold, int pixelSize, int outline = 0);

    // The files of the fallback faces found so far, in the order they were first needed.
    std::vector<std::string> fallbackFiles() const;

    FontLibrary() = default;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

private:
    // A font file's bytes and the face inside it (collections hold several).
    struct FaceFile {
        std::string path;
        int index = 0;
        std::string data;
    };
    // File: 0 body regular, 1 body bold, 2 display, then fallbacks.
    using Key = std::tuple<std::size_t, int, int>;
    struct Face {
        TTF_Font* font = nullptr;
        std::uint64_t lastUse = 0;
    };

    bool Read(const std::string& requested, const std::string& family, bool bold, FaceFile& into, std::string* error);
    TTF_Font* Open(std::size_t file, int pixelSize, int outline);
    // The fallback file that has the character, found (and read) through fontconfig once per character.
    std::optional<std::size_t> FallbackFor(char32_t character);

    std::vector<FaceFile> files;
    std::map<Key, Face> faces;
    std::map<char32_t, std::optional<std::size_t>> fallbackOf;
    std::uint64_t uses = 0;
    // Kept from the first fallback question on: loading the list of installed fonts is slow.
    _FcConfig* fontconfig = nullptr;
};
