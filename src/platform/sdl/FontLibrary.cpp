/*
 * Loads fonts and cuts text into segments that can each be drawn with one face in one direction.
 * The Open that takes file names must succeed first: it fills three slots of files, and
 * FallbackFor adds more as characters turn up that a face lacks. The Open that takes a slot keeps
 * a limited number of sized faces and closes the least recently used, so a TTF_Font pointer should
 * not be kept across later lookups. Segments joins these steps, and Shape sets a segment's
 * direction and script on its face. SDL_ttf must be initialised beforehand.
 */
#include "platform/sdl/FontLibrary.h"

#include <algorithm>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

namespace {

// These are slots in files; the slots from kDisplay + 1 on hold fallbacks.
constexpr std::size_t kBodyRegular = 0;
constexpr std::size_t kBodyBold = 1;
constexpr std::size_t kDisplay = 2;
// A fallback whose line is this much taller than the face it stands in for has glyphs of a fixed
// size (bitmap emoji) and is drawn scaled down to that face's line.
constexpr double kFixedSizeRatio = 1.5;

// The next character of UTF-8 text from at, moving at past it; a broken sequence reads as U+FFFD.
char32_t NextCharacter(const std::string& text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The top bits of the lead byte give the length. For 0xC3 0xA9, 0xC3 >> 5 is 6, so two bytes;
    // 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is U+00E9. at must lie inside text.
    unsigned char lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Only one byte is skipped, so reading picks up again at the next possible lead byte.
            ++at;
            return 0xFFFD;
        }
        character = (character << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return character;
}

// The file and face index fontconfig picks for a pattern, and its family into *family; empty when
// its best match lacks `character` (0 for no such condition).
std::pair<std::string, int> Match(FcPattern* pattern, char32_t character, std::string* family = nullptr,
                                  FcConfig* shared = nullptr) {
    std::pair<std::string, int> found{"", 0};
    // Without a shared one, a configuration of its own, freed after the question, so nothing of
    // fontconfig stays behind.
    FcConfig* config = shared != nullptr ? shared : FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return found;
    }
    // Both substitutions must come before FcFontMatch, which expects a pattern completed with the
    // configuration's rules and defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    FcCharSet* charset = nullptr;
    // FcFontMatch returns the nearest font even when it lacks the character, so the font's own
    // character set is asked.
    bool covers = character == 0 || (match != nullptr && FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                                     FcCharSetHasChar(charset, character));
    if (match != nullptr && covers && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        found.first = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &found.second);
        FcChar8* name = nullptr;
        if (family != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
            *family = reinterpret_cast<const char*>(name);
        }
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    if (shared == nullptr) {
        FcConfigDestroy(config);
    }
    return found;
}

// The tag of the right-to-left script a character belongs to; empty for any other.
std::string RightToLeftScript(char32_t c) {
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) {
        return "Arab";
    }
    if (c >= 0x0590 && c <= 0x05FF) {
        return "Hebr";
    }
    return "";
}

}  // namespace

void FontLibrary::Shape(const Segment& segment) {
    if (segment.font == nullptr) {
        return;
    }
    bool rightToLeft = !segment.rightToLeftScript.empty();
    // The face is shared between segments and keeps these settings, so both are set each time:
    // after a Hebrew stretch, Latin text in the same face needs left-to-right again.
    TTF_SetFontDirection(segment.font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(segment.font, rightToLeft ? segment.rightToLeftScript.c_str() : "Zzzz");
}

std::string FontLibrary::FindWithFontconfig(const std::string& family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    std::string file = Match(pattern, 0).first;
    FcPatternDestroy(pattern);
    return file;
}

bool FontLibrary::Read(const std::string& requested, const std::string& family, bool bold, FaceFile& into,
                       std::string* error) {
    // A requested file bypasses fontconfig. into is written only on success, so a failed read
    // leaves the slot as it was.
    std::string file = requested.empty() ? FindWithFontconfig(family, bold) : requested;
    if (file.empty()) {
        *error = "fontconfig finds no font for " + family + (bold ? " Bold" : "");
        return false;
    }
    std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes || bytes->empty()) {
        *error = "cannot read the font file " + file;
        return false;
    }
    into = {file, 0, std::move(*bytes)};
    return true;
}

bool FontLibrary::Open(const std::string& regularFile, const std::string& boldFile, std::string* error) {
    files.assign(3, FaceFile{});
    if (!Read(regularFile, kFamily, false, files[kBodyRegular], error) ||
        !Read(boldFile, kFamily, true, files[kBodyBold], error)) {
        return false;
    }
    Log::Get().info("Regular font: {0}", files[kBodyRegular].path);
    Log::Get().info("Bold font: {0}", files[kBodyBold].path);
    // The family's heaviest face: titles and counters are bold in it, and <b> adds nothing there.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDisplayFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_EXTRABOLD);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    std::string family;
    std::string display = Match(pattern, 0, &family).first;
    FcPatternDestroy(pattern);
    std::string displayError;
    // Fontconfig may offer a font of another family. That is accepted for the body faces but not
    // here, where the bold body face takes over instead.
    if (family != kDisplayFamily) {
        displayError = "fontconfig finds none";
    } else if (Read(display, kDisplayFamily, true, files[kDisplay], &displayError)) {
        Log::Get().info("Display font: {0}", display);
    }
    if (!displayError.empty()) {
        Log::Get().warn("No display font {0} ({1}); titles use the body face", kDisplayFamily, displayError);
        files[kDisplay] = files[kBodyBold];
    }
    // Opening one size shows whether SDL_ttf accepts the bytes, which Read does not check.
    if (Get(false, 24) == nullptr) {
        *error = std::string("the font cannot be opened: ") + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* FontLibrary::Get(bool bold, int pixelSize, int outline) {
    return Open(bold ? kBodyBold : kBodyRegular, pixelSize, outline);
}

TTF_Font* FontLibrary::Get(FontRole role, bool bold, int pixelSize, int outline) {
    return role == FontRole::Display ? Open(kDisplay, pixelSize, outline) : Get(bold, pixelSize, outline);
}

TTF_Font* FontLibrary::Open(std::size_t file, int pixelSize, int outline) {
    // The outline is a setting of the face itself, so it belongs to the key; otherwise outlined
    // and plain text would share one face.
    Key key{file, pixelSize, outline};
    if (auto found = faces.find(key); found != faces.end()) {
        found->second.lastUse = ++uses;
        return found->second.font;
    }
    if (file >= files.size() || files[file].data.empty()) {
        return nullptr;
    }
    if (faces.size() >= kMaxOpenFaces) {
        auto oldest = faces.begin();
        for (auto it = faces.begin(); it != faces.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        TTF_CloseFont(oldest->second.font);
        faces.erase(oldest);
    }
    const FaceFile& face = files[file];
    // The stream reads these bytes in place for as long as the face is open, so a slot's data must
    // outlive its faces. The 1 below hands the stream to SDL_ttf, which closes it even on failure.
    SDL_RWops* stream = SDL_RWFromConstMem(face.data.data(), static_cast<int>(face.data.size()));
    TTF_Font* font = stream ? TTF_OpenFontIndexRW(stream, 1, pixelSize, face.index) : nullptr;
    if (font == nullptr) {
        Log::Get().warn("Font {0} at {1} px could not be opened: {2}", face.path, pixelSize, TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    faces[key] = {font, ++uses};
    return font;
}

std::optional<std::size_t> FontLibrary::FallbackFor(char32_t character) {
    // Misses are remembered too, as nullopt, so a character without a fallback is searched for
    // once.
    if (auto known = fallbackOf.find(character); known != fallbackOf.end()) {
        return known->second;
    }
    std::optional<std::size_t> chosen;
    // Fallbacks already loaded are tried before fontconfig, which keeps down the number of font
    // files in memory. Size 24 serves only for asking about glyphs.
    for (std::size_t i = kDisplay + 1; i < files.size() && !chosen; ++i) {
        if (TTF_Font* font = Open(i, 24, 0); font != nullptr && TTF_GlyphIsProvided32(font, character)) {
            chosen = i;
        }
    }
    if (!chosen) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* charset = FcCharSetCreate();
        FcCharSetAddChar(charset, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
        // Colour emoji when a colour face is installed.
        FcPatternAddBool(pattern, FC_COLOR, character >= 0x1F000 ? FcTrue : FcFalse);
        if (fontconfig == nullptr) {
            // Loading the configuration is slow, so this one is kept for later searches and freed
            // in the destructor.
            fontconfig = FcInitLoadConfigAndFonts();
        }
        auto [path, index] = fontconfig != nullptr ? Match(pattern, character, nullptr, fontconfig) : std::pair<std::string, int>{"", 0};
        FcCharSetDestroy(charset);
        FcPatternDestroy(pattern);
        auto same = std::find_if(files.begin(), files.end(),
                                 [&](const FaceFile& file) { return file.path == path && file.index == index; });
        // Fontconfig may name a face that is in files already; its slot is used again instead of
        // loading the bytes twice.
        if (!path.empty() && same != files.end()) {
            std::size_t at = static_cast<std::size_t>(same - files.begin());
            TTF_Font* font = Open(at, 24, 0);
            // Often the body face, standing in for the display face's missing scripts.
            chosen = font != nullptr && TTF_GlyphIsProvided32(font, character) ? std::optional(at) : std::nullopt;
        } else if (!path.empty()) {
            std::optional<std::string> bytes = ReadWholeFile(path);
            if (bytes && !bytes->empty()) {
                files.push_back({path, index, std::move(*bytes)});
                TTF_Font* font = Open(files.size() - 1, 24, 0);
                // The opened face has the last word on whether the glyph exists, not fontconfig's
                // character set.
                if (font != nullptr && TTF_GlyphIsProvided32(font, character)) {
                    chosen = files.size() - 1;
                    Log::Get().info("Fallback font for U+{0:04X}: {1}", static_cast<std::uint32_t>(character), path);
                }
            }
        }
    }
    fallbackOf[character] = chosen;
    return chosen;
}

std::vector<FontLibrary::Segment> FontLibrary::Segments(const std::string& text, FontRole role, bool bold,
                                                        int pixelSize, int outline) {
    std::vector<Segment> segments;
    TTF_Font* own = Get(role, bold, pixelSize, outline);
    if (own == nullptr) {
        return segments;
    }
    std::size_t at = 0;
    // Each byte of text ends up in one segment, in order; a broken sequence is copied as it
    // stands, not as U+FFFD.
    while (at < text.size()) {
        std::size_t start = at;
        char32_t character = NextCharacter(text, at);
        TTF_Font* font = own;
        double scale = 1.0;
        // Joiners and variation selectors stay with the character before them.
        bool joining = character == 0x200D || (character >= 0xFE00 && character <= 0xFE0F) ||
                       (character >= 0x1F3FB && character <= 0x1F3FF);
        // A thumbs-up U+1F44D followed by the skin tone U+1F3FD thus stays in one segment, where
        // shaping can combine the two. At the start of the text there is nothing to join, so the
        // character is treated like any other.
        if (joining && !segments.empty()) {
            segments.back().text.append(text, start, at - start);
            continue;
        }
        if (character > 0x7F && !TTF_GlyphIsProvided32(own, character)) {
            if (std::optional<std::size_t> fallback = FallbackFor(character)) {
                if (TTF_Font* other = Open(*fallback, pixelSize, outline)) {
                    font = other;
                    int ownHeight = TTF_FontHeight(own);
                    int otherHeight = TTF_FontHeight(other);
                    // With an own line of 28 and a fallback line of 128, 128 > 42, so scale is 28
                    // / 128 = 0.21875; a fallback line of 36 keeps scale 1.
                    if (otherHeight > ownHeight * kFixedSizeRatio && otherHeight > 0) {
                        scale = static_cast<double>(ownHeight) / otherHeight;
                    }
                }
            }
        }
        std::string script = RightToLeftScript(character);
        // A space between two words of a right-to-left script stays inside their stretch.
        if (character == ' ' && !segments.empty() && !segments.back().rightToLeftScript.empty()) {
            // Looking ahead moves a copy, so at still points to the next character. A space at the
            // end or before another script falls through to the test below and leaves the
            // right-to-left stretch.
            std::size_t after = at;
            if (after < text.size() && RightToLeftScript(NextCharacter(text, after)) == segments.back().rightToLeftScript) {
                segments.back().text += ' ';
                continue;
            }
        }
        // scale needs no comparison: the own face is fixed during the call, so the same font has
        // the same scale.
        if (segments.empty() || segments.back().font != font || segments.back().rightToLeftScript != script) {
            segments.push_back({"", font, scale, script});
        }
        segments.back().text.append(text, start, at - start);
    }
    return segments;
}

std::vector<std::string> FontLibrary::fallbackFiles() const {
    std::vector<std::string> paths;
    for (std::size_t i = kDisplay + 1; i < files.size(); ++i) {
        paths.push_back(files[i].path);
    }
    return paths;
}

FontLibrary::~FontLibrary() {
    // Faces are closed here, before the members are destroyed, because they read from the bytes in
    // files. This must happen before TTF_Quit.
    for (auto& [key, face] : faces) {
        TTF_CloseFont(face.font);
    }
    if (fontconfig != nullptr) {
        FcConfigDestroy(fontconfig);
    }
}
