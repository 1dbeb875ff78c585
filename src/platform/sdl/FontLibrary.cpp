#include "platform/sdl/FontLibrary.h"

#include <utility>

#include <fontconfig/fontconfig.h>

#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"

std::string FontLibrary::FindWithFontconfig(const std::string& family, bool bold) {
    // A configuration of its own, freed after the question, so nothing of fontconfig stays behind.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return "";
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

bool FontLibrary::Read(const std::string& requested, bool bold, std::string& into, std::string* error) {
    std::string file = requested.empty() ? FindWithFontconfig(kFamily, bold) : requested;
    if (file.empty()) {
        *error = std::string("fontconfig finds no font for ") + kFamily + (bold ? " Bold" : "");
        return false;
    }
    std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes || bytes->empty()) {
        *error = "cannot read the font file " + file;
        return false;
    }
    into = std::move(*bytes);
    Log::Get().info("{0} font: {1}", bold ? "Bold" : "Regular", file);
    return true;
}

bool FontLibrary::Open(const std::string& regularFile, const std::string& boldFile, std::string* error) {
    if (!Read(regularFile, false, regularData, error) || !Read(boldFile, true, boldData, error)) {
        return false;
    }
    if (Get(false, 24) == nullptr) {
        *error = std::string("the font cannot be opened: ") + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* FontLibrary::Get(bool bold, int pixelSize, int outline) {
    Key key{bold, pixelSize, outline};
    if (auto found = faces.find(key); found != faces.end()) {
        found->second.lastUse = ++uses;
        return found->second.font;
    }
    const std::string& data = bold ? boldData : regularData;
    if (data.empty()) {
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
    SDL_RWops* stream = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    TTF_Font* font = stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
    if (font == nullptr) {
        Log::Get().warn("Font at {0} px could not be opened: {1}", pixelSize, TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    faces[key] = {font, ++uses};
    return font;
}

FontLibrary::~FontLibrary() {
    for (auto& [key, face] : faces) {
        TTF_CloseFont(face.font);
    }
}
