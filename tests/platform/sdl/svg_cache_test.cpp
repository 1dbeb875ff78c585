#include <gtest/gtest.h>

#include <fstream>

#include "SdlTestCanvas.h"

namespace {

struct FitCase {
    const char* name;
    std::string svg;
    std::string fitted;
};

class SvgFit : public testing::TestWithParam<FitCase> {};

TEST_P(SvgFit, SizesTheRootAndStretchesThePicture) {
    EXPECT_EQ(SvgCache::FitToSize(GetParam().svg, 300, 120), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(Roots, SvgFit, testing::Values(
    FitCase{"OwnSizeReplaced", R"(<svg xmlns="x" width="240" height="240" viewBox="0 0 240 240"><rect stroke-width="4"/></svg>)",
            R"(<svg xmlns="x" viewBox="0 0 240 240" width="300" height="120" preserveAspectRatio="none"><rect stroke-width="4"/></svg>)"},
    FitCase{"SingleQuotesAndAlignment", R"(<?xml version="1.0"?><svg viewBox='0 0 8 8' preserveAspectRatio='xMidYMid' height='8'>)",
            R"(<?xml version="1.0"?><svg viewBox='0 0 8 8' width="300" height="120" preserveAspectRatio="none">)"},
    FitCase{"StrokeWidthOnTheRootKept", R"(<svg viewBox="0 0 8 8" stroke-width="2">)",
            R"(<svg viewBox="0 0 8 8" stroke-width="2" width="300" height="120" preserveAspectRatio="none">)"},
    FitCase{"NoViewBoxLeftAlone", R"(<svg width="8" height="8"><rect/></svg>)", R"(<svg width="8" height="8"><rect/></svg>)"},
    FitCase{"NotSvg", "plain text", "plain text"}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

class SvgCacheTest : public SdlTestCanvas {
protected:
    const CachedTexture* GetIn(std::uint64_t frameNumber, const std::string& name, int w, int h) {
        art->BeginFrame(frameNumber);
        return art->Get(name, w, h);
    }
};

TEST_F(SvgCacheTest, RasterisesAtExactlyTheSizeDrawnAndKeepsIt) {
    const CachedTexture* panel = GetIn(1, "ui/panel", 300, 120);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width, 300) << "stretched to the rectangle, as a sprite is";
    EXPECT_EQ(panel->height, 120);
    EXPECT_EQ(GetIn(2, "ui/panel", 300, 120), panel);
}

TEST_F(SvgCacheTest, AChangingSizeIsDrawnFromTheTextureItHasUntilItHolds) {
    const CachedTexture* first = GetIn(1, "ui/panel", 400, 400);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetIn(2, "ui/panel", 390, 390), first) << "a size seen for one frame only";
    const CachedTexture* settled = GetIn(3, "ui/panel", 390, 390);
    ASSERT_NE(settled, nullptr);
    EXPECT_EQ(settled->width, 390) << "the size held: made exactly";
    // Growing far past the textures there are: a sharper one is made at once.
    const CachedTexture* grown = GetIn(4, "ui/panel", 800, 800);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->width, 800);
}

TEST_F(SvgCacheTest, PastTheFrameBudgetAnOlderSizeStandsIn) {
    ASSERT_NE(GetIn(1, "sky", 900, 1600), nullptr);
    ASSERT_NE(GetIn(2, "sky", 1000, 1800), nullptr);
    // Frame 3: a big new picture eats the budget, so the steady new size of the sky waits.
    ASSERT_NE(GetIn(3, "hills", 1080, 1380), nullptr);
    const CachedTexture* waiting = art->Get("sky", 1000, 1800);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->width, 900);
    // Frame 4: the first picture of a frame is always made, however big.
    const CachedTexture* exact = GetIn(4, "sky", 1000, 1800);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->width, 1000);
}

TEST_F(SvgCacheTest, MissingArtIsNullAndKnownAsMissing) {
    EXPECT_EQ(GetIn(1, "no/such_art", 100, 100), nullptr);
    EXPECT_FALSE(art->Exists("no/such_art"));
    EXPECT_TRUE(art->Exists("ui/button_green_pressed"));
}

TEST_F(SvgCacheTest, ArtThatIsNotAPictureIsNull) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_svg_cache_test";
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "broken.svg") << "this is not svg";
        std::ofstream(folder / "sizeless.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)";
    }
    SvgCache broken(video->renderer(), folder);
    broken.BeginFrame(1);
    EXPECT_EQ(broken.Get("broken", 64, 64), nullptr);
    EXPECT_EQ(broken.Get("sizeless", 64, 64), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
