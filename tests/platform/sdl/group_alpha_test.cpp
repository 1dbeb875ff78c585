#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "SdlTestCanvas.h"
#include "platform/engine/GroupAlpha.h"
#include "platform/engine/Image.h"

namespace {

const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kTrunk{0.78f, 0.84f, 0.9f, 1.0f};

// The window pixel (540 x 960, half the canvas) that shows a canvas point.
std::pair<int, int> Pixel(float x, float y) {
    return {static_cast<int>(x / 2.0f), static_cast<int>((1920.0f - y) / 2.0f)};
}

class FadedGroup : public SdlTestCanvas {
protected:
    Rgb AtCanvas(float x, float y) const {
        auto [px, py] = Pixel(x, y);
        return At(px, py);
    }
    // A group node at the origin, so its children are placed in canvas units.
    Node* Group(const std::string& name, float alpha, Node* parent = nullptr) {
        Node* group = scene.CreateNode(name, parent);
        group->AddComponent<GroupAlpha>(alpha);
        return group;
    }
    // Art as the game places it, centred at a canvas point.
    Node* Art(const std::string& name, const std::string& sprite, Vec2 centre, Vec2 size, Color tint, Node* parent) {
        Node* node = scene.CreateNode(name, parent);
        node->SetLocalPosition(centre);
        node->SetSize(size);
        node->AddComponent<Image>(sprite)->color = tint;
        return node;
    }
    // Removes every node drawn so far.
    void Clear() {
        for (Node* child : scene.root().children()) {
            child->Destroy();
        }
        scene.Frame(0.0);
    }
    // The frame as a renderer with caches of its own, which never saw the tree before, draws it.
    std::vector<std::uint8_t> DrawnAfresh() {
        SvgCache freshArt(video->renderer(), ArtFolder());
        TextCache freshTexts(video->renderer(), *fonts);
        auto afresh = std::make_unique<NodeRenderer>(video->renderer(), freshArt, freshTexts, &figures);
        std::swap(renderer, afresh);
        Draw();
        std::swap(renderer, afresh);
        return pixels;
    }
    static void ExpectNear(const Rgb& seen, const Rgb& expected, int slack, const std::string& where) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(seen[channel], expected[channel], slack) << where << ", channel " << channel;
        }
    }
};

// Where the two pieces of a faded group cross, it shows what one piece shows: the group is one
// picture. Over the white "cloud" behind it the group lets through exactly its alpha's share.
TEST_F(FadedGroup, OverlappingPiecesShowAsOnePictureOverWhatIsBehind) {
    struct Case {
        const char* what;
        float alpha;
        Rgb overWhite;
    } cases[] = {
        {"half faded", 0.5f, {255, 128, 128}},
        {"mostly faded", 0.2f, {255, 204, 204}},
        {"not faded", 1.0f, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        Box("Cloud", {540.0f, 960.0f}, {1080.0f, 400.0f}, kWhite);
        Node* group = Group("Locked", c.alpha);
        Box("Lower", {440.0f, 960.0f}, {300.0f, 300.0f}, kRed, group);
        Box("Upper", {640.0f, 960.0f}, {300.0f, 300.0f}, kRed, group);
        Draw();
        Rgb single = AtCanvas(360.0f, 960.0f);
        Rgb crossing = AtCanvas(540.0f, 960.0f);
        ExpectNear(single, c.overWhite, 3, "one piece over the cloud");
        EXPECT_EQ(crossing, single) << "where the pieces cross";
        ExpectNear(AtCanvas(540.0f, 1300.0f), {0, 0, 0}, 0, "nothing is drawn past the pieces");
    }
}

// A group of one picture fades as that picture with the alpha in its tint would, edges included:
// the soft edges of art must not come out darker than they are.
TEST_F(FadedGroup, OneFadedPictureMatchesThePictureWithThatAlpha) {
    Art("Sky", "sky", {540.0f, 960.0f}, {1080.0f, 1920.0f}, kWhite, nullptr);
    Node* plain = Art("Crown", "trunk_locked_top", {540.0f, 1000.0f}, {420.0f, 420.0f},
                      Color{kTrunk.r, kTrunk.g, kTrunk.b, 0.55f}, nullptr);
    Draw();
    std::vector<std::uint8_t> tinted = pixels;
    plain->SetActive(false);
    Node* group = Group("Locked", 0.55f);
    Art("Crown", "trunk_locked_top", {540.0f, 1000.0f}, {420.0f, 420.0f}, kTrunk, group);
    Draw();
    int largest = 0;
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        int difference = std::abs(static_cast<int>(pixels[i]) - static_cast<int>(tinted[i]));
        largest = std::max(largest, difference);
        differing += difference > 0 ? 1 : 0;
    }
    EXPECT_LE(largest, 4) << "the group against the tinted picture, " << differing << " channels differ";
}

// Groups inside groups multiply their alphas; a group at alpha 0 hides its subtree.
TEST_F(FadedGroup, NestedAlphasMultiplyAndZeroHides) {
    struct Case {
        const char* what;
        float outer;
        float inner;
        int green;
    } cases[] = {
        {"a half inside a half", 0.5f, 0.5f, 191},
        {"a hidden inner group", 1.0f, 0.0f, 255},
        {"a hidden outer group", 0.0f, 1.0f, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        Box("Cloud", {540.0f, 960.0f}, {1080.0f, 400.0f}, kWhite);
        Node* outer = Group("Outer", c.outer);
        Node* inner = Group("Inner", c.inner, outer);
        Box("Piece", {540.0f, 960.0f}, {300.0f, 300.0f}, kRed, inner);
        Draw();
        EXPECT_NEAR(AtCanvas(540.0f, 960.0f)[1], c.green, 3);
        EXPECT_EQ(AtCanvas(540.0f, 960.0f)[0], 255);
    }
}

// A faded group that holds still is laid down from the picture kept of it: frame after frame it
// looks as a renderer that never saw it before draws it, and a change to its parts or its alpha
// shows at once.
TEST_F(FadedGroup, AGroupThatHeldStillLooksAsDrawnAfreshAndShowsItsNextChange) {
    Art("Sky", "sky", {540.0f, 960.0f}, {1080.0f, 1920.0f}, kWhite, nullptr);
    Node* group = Group("Locked", 0.55f);
    Art("Crown", "trunk_locked_top", {540.0f, 1000.0f}, {420.0f, 420.0f}, kTrunk, group);
    Node* piece = Box("Piece", {540.0f, 700.0f}, {200.0f, 200.0f}, kRed, group);
    struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"none yet", [] {}},
        {"a part moved", [&] { piece->SetLocalPosition({640.0f, 700.0f}); }},
        {"the alpha changed", [&] { group->GetComponent<GroupAlpha>()->alpha = 0.3f; }},
        {"a part hidden", [&] { piece->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        std::vector<std::uint8_t> fresh = DrawnAfresh();
        for (int still = 0; still < 4; ++still) {
            Draw();
            int largest = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                largest = std::max(largest, std::abs(static_cast<int>(pixels[i]) - static_cast<int>(fresh[i])));
            }
            EXPECT_LE(largest, 3) << "frame " << still << " since the change";
        }
    }
}

}  // namespace
