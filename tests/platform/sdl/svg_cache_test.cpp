#include <gtest/gtest.h>

#include <fstream>

#include "SdlTestCanvas.h"

namespace {

TEST(SvgCacheSizes, RoundUpToAFewStepsPerOctave) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {4, 4}, {63, 64}, {64, 64}, {65, 68},
                                         {100, 100}, {101, 104}, {513, 544}, {1000, 1024}, {1025, 1088}};
    for (auto [asked, rounded] : cases) {
        EXPECT_EQ(SvgCache::RoundSize(asked), rounded) << asked;
    }
    for (int pixels = 1; pixels < 5000; pixels += 7) {
        int rounded = SvgCache::RoundSize(pixels);
        EXPECT_GE(rounded, pixels);
        EXPECT_LE(rounded, pixels + pixels / 16 + 4) << pixels;
    }
}

class SvgCacheTest : public SdlTestCanvas {};

TEST_F(SvgCacheTest, RasterisesAtTheSizeDrawnAndKeepsIt) {
    art->BeginFrame(1);
    const CachedTexture* first = art->Get("ui/panel", 300, 200);
    ASSERT_NE(first, nullptr);
    EXPECT_LE(first->width, 300);
    EXPECT_LE(first->height, 200);
    EXPECT_TRUE(first->width >= 290 || first->height >= 190) << "fits the box it was asked for";
    SDL_Texture* texture = first->texture;
    EXPECT_EQ(art->Get("ui/panel", 298, 197)->texture, texture) << "a size within the same step is the same texture";
    const CachedTexture* larger = art->Get("ui/panel", 600, 400);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger->texture, texture);
    EXPECT_GT(larger->width, first->width);
}

TEST_F(SvgCacheTest, PastTheFrameBudgetAnOlderSizeStandsIn) {
    art->BeginFrame(1);
    const CachedTexture* small = art->Get("sky", 100, 180);
    ASSERT_NE(small, nullptr);
    art->BeginFrame(2);
    // A big rasterisation eats the budget; the next new size of the same art waits for a later frame.
    ASSERT_NE(art->Get("hills", 1080, 1380), nullptr);
    const CachedTexture* standIn = art->Get("sky", 1000, 1800);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->texture, small->texture);
    art->BeginFrame(3);
    const CachedTexture* exact = art->Get("sky", 1000, 1800);
    ASSERT_NE(exact, nullptr);
    EXPECT_NE(exact->texture, small->texture);
}

TEST_F(SvgCacheTest, MissingArtIsNullAndKnownAsMissing) {
    art->BeginFrame(1);
    EXPECT_EQ(art->Get("no/such_art", 100, 100), nullptr);
    EXPECT_FALSE(art->Exists("no/such_art"));
    EXPECT_TRUE(art->Exists("ui/button_green_pressed"));
}

TEST_F(SvgCacheTest, ArtThatIsNotAPictureIsNull) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_svg_cache_test";
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "broken.svg") << "this is not svg";
    }
    SvgCache broken(video->renderer(), folder);
    broken.BeginFrame(1);
    EXPECT_EQ(broken.Get("broken", 64, 64), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
