/*
 * Checks how SvgCache turns named SVG art into textures of the size drawn. Text cases cover
 * FitToSize, which rewrites the root tag; the other tests go through a real renderer, with the
 * fixture's art or with pictures written to a temporary folder. BeginFrame has to come before the
 * Get calls of a frame, because the cache decides by frame whether a size has held and whether
 * there is budget left to rasterise. What Get returns therefore depends on earlier calls, and
 * their order within a test matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "SdlTestCanvas.h"

namespace {

// The fitted text is compared whole, so the order and quoting of attributes count as well as their
// values.
struct FitCase {
    const char* name;
    std::string svg;
    std::string fitted;
};

class SvgFit : public testing::TestWithParam<FitCase> {};

TEST_P(SvgFit, SizesTheRootAndStretchesThePicture) {
    // The root's own width, height and preserveAspectRatio are dropped and new ones are added at
    // the end of its tag. Without a viewBox a new size would not stretch the content, so such text
    // comes back unchanged.
    EXPECT_EQ(SvgCache::FitToSize(GetParam().svg, 300, 120), GetParam().fitted);
}

// Two cases carry a stroke-width, one on a child and one on the root, because a plain search for
// "width" would also hit the end of that name.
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
    // Begins the given frame and makes its first request. A further request in the same frame has
    // to call art->Get directly, since calling this again would begin the frame anew.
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
    // The same pointer, not just the same size, shows that the texture was kept and not made
    // again.
    EXPECT_EQ(GetIn(2, "ui/panel", 300, 120), panel);
}

// If every new size were rasterised at once, a picture that grows or shrinks over time would be
// made afresh each frame. Here 390 is first drawn from the 400 texture and gets its own when asked
// for again, while 800, twice what is at hand, does not wait.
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
    // A size seen for the first time is answered with the 900 texture. This call only makes 1000 x
    // 1800 a steady size by frame 3, where it would be made if the budget allowed.
    ASSERT_NE(GetIn(2, "sky", 1000, 1800), nullptr);
    // Frame 3: a big new picture eats the budget, so the steady new size of the sky waits.
    ASSERT_NE(GetIn(3, "hills", 1080, 1380), nullptr);
    // Asks art directly to stay in frame 3, after the hills have already cost 1080 x 1380, about
    // 1.5 million pixels.
    const CachedTexture* waiting = art->Get("sky", 1000, 1800);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->width, 900);
    // Frame 4: the first picture of a frame is always made, however big.
    const CachedTexture* exact = GetIn(4, "sky", 1000, 1800);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->width, 1000);
}

// A 100 x 100 picture, green with a blue 20-unit square in each corner, sliced 20 units in.
constexpr const char* kFramed = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" SLICE>
<rect width="100" height="100" fill="#00ff00"/>
<rect width="20" height="20" fill="#0000ff"/><rect x="80" width="20" height="20" fill="#0000ff"/>
<rect y="80" width="20" height="20" fill="#0000ff"/><rect x="80" y="80" width="20" height="20" fill="#0000ff"/>
</svg>)";

TEST_F(SvgCacheTest, SlicedArtKeepsItsCornersWhileItStretches) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_svg_slice_test";
    std::filesystem::create_directories(folder);
    std::string framed = kFramed;
    std::string sliced = framed;
    // The placeholder becomes the slice attribute in one copy and nothing in the other, so the two
    // files differ in slicing alone.
    sliced.replace(sliced.find("SLICE"), 5, "data-slice=\"20\"");
    framed.replace(framed.find("SLICE"), 5, "");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // cache reads it.
    std::ofstream(folder / "sliced.svg") << sliced;
    std::ofstream(folder / "stretched.svg") << framed;
    SvgCache cache(video->renderer(), folder);
    cache.BeginFrame(1);

    // Drawn 400 x 200 at two pixels a unit: sliced corners are 40 pixels, stretched ones 80 x 40.
    auto colourAt = [&](const std::string& name, int x, int y) {
        const CachedTexture* texture = cache.Get(name, 400, 200, 2.0);
        EXPECT_NE(texture, nullptr);
        SDL_Renderer* sdl = video->renderer();
        // Clearing to black keeps the picture of the previous call from showing through where this
        // one leaves pixels uncovered.
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_Rect whole{0, 0, 400, 200};
        SDL_RenderCopy(sdl, texture->texture, nullptr, &whole);
        std::uint8_t pixel[3] = {};
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGB24, pixel, 3);
        // The thresholds allow for slight blending. A mixed colour or bare background gives '?',
        // which matches neither expected letter.
        return pixel[2] > 200 && pixel[1] < 50 ? 'b' : pixel[1] > 200 && pixel[2] < 50 ? 'g' : '?';
    };
    EXPECT_EQ(colourAt("sliced", 20, 20), 'b');
    // The far corner covers 360 to 400 across and 160 to 200 down, so this is its middle.
    EXPECT_EQ(colourAt("sliced", 380, 180), 'b');
    EXPECT_EQ(colourAt("sliced", 60, 20), 'g') << "past the corner: the edge";
    EXPECT_EQ(colourAt("sliced", 20, 60), 'g');
    EXPECT_EQ(colourAt("sliced", 200, 100), 'g');
    // Unsliced, the 100 x 100 picture grows 4 times across and 2 times down. Its corner then
    // reaches 80 x 40 and holds both this point and (20, 35).
    EXPECT_EQ(colourAt("stretched", 60, 20), 'b');
    EXPECT_EQ(colourAt("stretched", 20, 35), 'b');
    // Too small for two whole corners: they shrink to share the room.
    cache.BeginFrame(2);
    // Two corners of 40 pixels would need 80, and there are 40. The result is ignored because a
    // new, smaller size may be answered with the 400 x 200 texture; asking again in the next frame
    // gets the exact one.
    cache.Get("sliced", 40, 40, 2.0);
    cache.BeginFrame(3);
    const CachedTexture* tiny = cache.Get("sliced", 40, 40, 2.0);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->width, 40);
    std::filesystem::remove_all(folder);
}

// Art is kept in the frame's byte order, which the software renderer blends on its fast path:
// its colours, its transparency and whether it is opaque must come through that unchanged.
TEST_F(SvgCacheTest, ArtKeepsItsColoursInTheFramesByteOrder) {
    struct Case {
        const char* fill;
        bool opaque;
        // The colour expected once the swatch is drawn on white. Blue at half opacity lets half of
        // the white's red and green through, about 128, and leaves blue at 255.
        SdlTestCanvas::Rgb overWhite;
    };
    const Case cases[] = {{R"(fill="#ff8000")", true, {255, 128, 0}},
                          {R"(fill="#0000ff" fill-opacity="0.5")", false, {128, 128, 255}}};
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_svg_order_test";
    std::filesystem::create_directories(folder);
    SDL_Renderer* sdl = video->renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        std::ofstream(folder / "swatch.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" )" << c.fill
            << "/></svg>";
        // Both cases use the name "swatch", so a cache carried over would still hold the first
        // fill's texture.
        SvgCache cache(sdl, folder);
        cache.BeginFrame(1);
        const CachedTexture* swatch = cache.Get("swatch", 20, 20);
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->opaque, c.opaque);
        Uint32 format = 0;
        SDL_QueryTexture(swatch->texture, &format, nullptr, nullptr, nullptr);
        EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        SDL_Rect whole{0, 0, 20, 20};
        SDL_RenderCopy(sdl, swatch->texture, nullptr, &whole);
        std::uint8_t pixel[3] = {};
        SDL_Rect middle{10, 10, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(sdl, &middle, SDL_PIXELFORMAT_RGB24, pixel, 3), 0);
        for (int channel = 0; channel < 3; ++channel) {
            // Half opacity is 127.5 of 255, which has to be rounded somewhere on the way, so two
            // levels of difference are allowed.
            EXPECT_NEAR(pixel[channel], c.overWhite[static_cast<std::size_t>(channel)], 2) << "channel " << channel;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SvgCacheTest, MissingArtIsNullAndKnownAsMissing) {
    EXPECT_EQ(GetIn(1, "no/such_art", 100, 100), nullptr);
    EXPECT_FALSE(art->Exists("no/such_art"));
    // This art is never drawn in the test, so Exists does not depend on an earlier Get.
    EXPECT_TRUE(art->Exists("ui/button_green_pressed"));
}

// Two different failures: text that is not SVG at all, and well-formed SVG whose root has no
// width, height or viewBox to take a size from. Both must give null, not an empty texture.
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
