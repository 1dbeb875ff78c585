/*
 * Checks how SvgRoot reads the root tag of an SVG from its text: attributes in either kind of
 * quotes, whether they give a picture size, and the borders for nine-slice stretching. Both
 * finding the root and reading its borders can fail, and each reports that with an empty optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sdl/SvgRoot.h"

namespace {

// Folds both failures into one: no root tag, or a root without usable borders.
std::optional<SvgRoot::Slice> SliceOf(const std::string& svg) {
    std::optional<SvgRoot> root = SvgRoot::Of(svg);
    return root ? root->ReadSlice() : std::nullopt;
}

TEST(SvgRoot, ReadsTheRootTagAndItsAttributes) {
    std::optional<SvgRoot> root = SvgRoot::Of(R"(<?xml version="1.0"?><svg width='64' viewBox="0 0 64 32"><g/></svg>)");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Attribute("width"), "64");
    EXPECT_EQ(root->Attribute("viewBox"), "0 0 64 32");
    EXPECT_EQ(root->Attribute("height"), std::nullopt);
    EXPECT_TRUE(root->HasPictureSize());
    EXPECT_FALSE(SvgRoot::Of("<svg width=\"4\">")->HasPictureSize());
    EXPECT_FALSE(SvgRoot::Of("no markup"));
}

TEST(SvgRoot, ReadsNineSliceBordersThatFitTheViewBox) {
    EXPECT_EQ(SliceOf(R"(<svg viewBox="0 0 240 120" data-slice="40">)"), (SvgRoot::Slice{40, 40, 40, 40, 240, 120}));
    EXPECT_EQ(SliceOf(R"(<svg viewBox="0,0,240,120" data-slice="10 20 30 40">)"), (SvgRoot::Slice{10, 20, 30, 40, 240, 120}));
    // Borders of 60 on both sides use up the whole height of 120 and leave no middle to stretch,
    // so they are refused.
    for (const char* refused : {R"(<svg viewBox="0 0 240 120">)", R"(<svg data-slice="40">)",
                                R"(<svg viewBox="0 0 240 120" data-slice="60">)", R"(<svg viewBox="0 0 240 120" data-slice="1 2 3">)",
                                R"(<svg viewBox="0 0 240 120" data-slice="-1">)", R"(<svg viewBox="0 0 240 120" data-slice="wide">)"}) {
        EXPECT_EQ(SliceOf(refused), std::nullopt) << refused;
    }
}

}  // namespace
