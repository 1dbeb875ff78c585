/*
 * Holds the SVG art on disk to what the game's renderer can draw. One test scans the text of the
 * files for unsupported markup, one rasterises them and counts visible pixels, and one compares
 * the figure rigs with their pictures. All three read the size a file declares through
 * DeclaredSize, so a file without a readable width and height fails in more than one place.
 */
#include "platform/art/FigureLibrary.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path ArtFolder() {
    return std::filesystem::path(QF_SOURCE_DIR) / "assets" / "art";
}

std::vector<std::filesystem::path> ArtFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ArtFolder())) {
        if (entry.is_regular_file() && entry.path().extension() == ".svg") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the failure output the same from run
    // to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Relative(const std::filesystem::path& file) {
    return std::filesystem::relative(file, ArtFolder()).string();
}

// The drawn size the file declares on its <svg> element, or {0, 0} when it declares none.
std::pair<int, int> DeclaredSize(const std::string& text) {
    // Matches whole numbers in double quotes, width before height, inside one tag: width="120"
    // height="80" gives {120, 80}, while "100%" gives {0, 0}. The raw string needs the re
    // delimiter because the pattern itself contains a bracket followed by a quote.
    static const std::regex svgTag(R"re(<svg[^>]*\bwidth="(\d+)"[^>]*\bheight="(\d+)")re");
    std::smatch match;
    if (!std::regex_search(text, match, svgTag)) {
        return {0, 0};
    }
    return {std::stoi(match[1]), std::stoi(match[2])};
}

TEST(ArtFilesTest, EveryFileKeepsToWhatTheRasteriserDraws) {
    // SDL2_image's SVG renderer skips these, or reads them differently from a browser.
    const char* unsupported[] = {"<text", "<filter", "<mask", "<clipPath", "<style", "<use", "<image", "href=", "<pattern", "<symbol"};
    // A gradient in bounding-box units needs percentages: a bare "1" is taken as one unit, not the full box.
    static const std::regex gradient(R"(<(linear|radial)Gradient[^>]*>)");
    static const std::regex coordinate(R"re(\b(x1|x2|y1|y2|cx|cy|r|fx|fy)="([^"]*)")re");
    const std::vector<std::filesystem::path> files = ArtFiles();
    // With no files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string text = ReadText(file);
        for (const char* feature : unsupported) {
            EXPECT_EQ(text.find(feature), std::string::npos) << Relative(file) << " uses " << feature;
        }
        EXPECT_NE(text.find("viewBox=\""), std::string::npos) << Relative(file) << " has no viewBox";
        EXPECT_NE(DeclaredSize(text).first, 0) << Relative(file) << " declares no width and height";
        for (auto tag = std::sregex_iterator(text.begin(), text.end(), gradient); tag != std::sregex_iterator(); ++tag) {
            // The inner iterator keeps pointing into this string, so it has to be a named copy
            // that outlives the loop.
            const std::string element = tag->str();
            // These gradients are measured in the drawing's own units, where bare numbers are
            // right.
            if (element.find("userSpaceOnUse") != std::string::npos) {
                continue;
            }
            for (auto value = std::sregex_iterator(element.begin(), element.end(), coordinate); value != std::sregex_iterator(); ++value) {
                const std::string number = (*value)[2];
                // Zero means the same in both readings, so "0" and "50%" pass while "1" and "0.5"
                // fail.
                EXPECT_TRUE(number == "0" || number.ends_with("%")) << Relative(file) << ": " << element;
            }
        }
    }
}

TEST(ArtFilesTest, EveryFileRasterisesToVisiblePixels) {
    for (const auto& file : ArtFiles()) {
        const auto [width, height] = DeclaredSize(ReadText(file));
        SDL_RWops* source = SDL_RWFromFile(file.string().c_str(), "rb");
        ASSERT_NE(source, nullptr) << Relative(file);
        SDL_Surface* loaded = IMG_LoadSizedSVG_RW(source, width, height);
        // The SVG loader leaves the stream open. Closing it before the assertion releases it on a
        // failed load too.
        SDL_RWclose(source);
        ASSERT_NE(loaded, nullptr) << Relative(file) << ": " << IMG_GetError();
        // RGBA32 puts the bytes in the order R, G, B, A on any machine, which is what lets the
        // count below read alpha at offset 3.
        SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(pixels, nullptr) << Relative(file);
        EXPECT_EQ(pixels->w, width) << Relative(file);
        EXPECT_EQ(pixels->h, height) << Relative(file);
        long seen = 0;
        for (int y = 0; y < pixels->h; ++y) {
            // Rows are pitch bytes apart, which may be more than four times the width.
            const auto* row = static_cast<const Uint8*>(pixels->pixels) + static_cast<ptrdiff_t>(y) * pixels->pitch;
            for (int x = 0; x < pixels->w; ++x) {
                seen += row[x * 4 + 3] > 0 ? 1 : 0;
            }
        }
        SDL_FreeSurface(pixels);
        // Real art covers a good share of its box; a file the renderer could not read comes out empty.
        EXPECT_GT(seen, static_cast<long>(width) * height / 50) << Relative(file) << " draws almost nothing";
    }
}

TEST(ArtFilesTest, RigPartSizesMatchTheirPictures) {
    FigureLibrary library;
    ASSERT_TRUE(library.LoadFolder(ArtFolder() / "figures"));
    for (const std::string& name : library.Names()) {
        for (const RigPart& part : library.Find(name)->Parts()) {
            const auto [width, height] = DeclaredSize(ReadText(ArtFolder() / "figures" / name / part.file));
            // The rig repeats the size that the SVG declares, so a picture redrawn at another size
            // needs its rig.json changed as well.
            EXPECT_EQ(width, part.size[0]) << name << "/" << part.file;
            EXPECT_EQ(height, part.size[1]) << name << "/" << part.file;
            // Pivots are measured in the picture's own units, and the edges count as inside: with
            // a size of 20 by 40, a pivot of (10, 40) is allowed.
            EXPECT_GE(part.pivot[0], 0) << name << "/" << part.name << " pivot lies outside the picture";
            EXPECT_LE(part.pivot[0], part.size[0]) << name << "/" << part.name << " pivot lies outside the picture";
            EXPECT_GE(part.pivot[1], 0) << name << "/" << part.name << " pivot lies outside the picture";
            EXPECT_LE(part.pivot[1], part.size[1]) << name << "/" << part.name << " pivot lies outside the picture";
        }
    }
}

}  // namespace
