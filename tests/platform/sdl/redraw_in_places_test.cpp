#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SdlTestCanvas.h"
#include "platform/engine/GroupAlpha.h"
#include "platform/engine/Image.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"

namespace {

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const SDL_Color kBackground{18, 38, 28, 255};

// A frame drawn again only where it changed, onto the kept last frame, must show to the pixel
// what the whole frame drawn afresh shows. Two renderers draw the same tree: one in places onto
// the frame it drew last, the other whole, each on a texture of its own read back after. Each
// has caches of its own, which then choose the same sizes of art frame by frame.
class RedrawInPlaces : public SdlTestCanvas {
protected:
    void SetUp() override {
        SdlTestCanvas::SetUp();
        wholeArt = std::make_unique<SvgCache>(video->renderer(), ArtFolder());
        wholeTexts = std::make_unique<TextCache>(video->renderer(), *fonts);
        whole = std::make_unique<NodeRenderer>(video->renderer(), *wholeArt, *wholeTexts, &figures);
        CanvasGeometry geometry = video->Geometry();
        auto target = [&] {
            return SDL_CreateTexture(video->renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     geometry.pixelWidth(), geometry.pixelHeight());
        };
        kept = target();
        fresh = target();
        ASSERT_TRUE(kept != nullptr && fresh != nullptr) << SDL_GetError();
        BuildScreen();
    }
    void TearDown() override {
        SDL_DestroyTexture(kept);
        SDL_DestroyTexture(fresh);
        whole.reset();
        wholeTexts.reset();
        wholeArt.reset();
        SdlTestCanvas::TearDown();
    }

    Node* Art(const std::string& name, const std::string& sprite, Vec2 centre, Vec2 size, Node* parent = nullptr) {
        Node* node = scene.CreateNode(name, parent);
        node->SetLocalPosition(centre);
        node->SetSize(size);
        node->AddComponent<Image>(sprite)->color = kWhite;
        return node;
    }

    // The parts of the main screen the renderer treats differently: full-screen and soft-edged
    // art, a mirrored picture, a label, flat colour, a turned picture, a clipping scroll area and
    // a faded group of overlapping art.
    void BuildScreen() {
        Art("Sky", "sky", {540.0f, 960.0f}, {1080.0f, 1920.0f});
        cloud = Art("Cloud", "cloud_0", {150.0f, 1400.0f}, {300.0f, 150.0f});
        cloud->GetComponent<Image>()->color.a = 0.9f;
        Node* locked = scene.CreateNode("Locked");
        group = locked->AddComponent<GroupAlpha>(0.55f);
        Art("Trunk", "trunk_0", {420.0f, 1300.0f}, {240.0f, 300.0f}, locked);
        branch = Art("Branch", "branch_0", {700.0f, 1280.0f}, {600.0f, 197.0f}, locked);
        Art("Crown", "trunk_locked_top", {420.0f, 1500.0f}, {420.0f, 420.0f}, locked);
        bird = Art("Mirrored", "toucan", {800.0f, 1450.0f}, {200.0f, 200.0f});
        bird->SetFlipped(true);
        Node* counter = scene.CreateNode("Counter");
        counter->SetLocalPosition({300.0f, 1700.0f});
        counter->SetSize({400.0f, 90.0f});
        label = counter->AddComponent<Text>("120");
        label->color = kWhite;
        label->fontSize = 60.0f;
        tint = Box("Tint", {900.0f, 1700.0f}, {150.0f, 80.0f}, Color{0.2f, 0.5f, 0.3f, 0.7f})->GetComponent<Image>();
        turned = Art("Turned", "fruit", {330.0f, 1330.0f}, {120.0f, 120.0f});
        turned->SetRotation(20.0f);
        Image* pie = Art("Pie", "fruit", {420.0f, 1420.0f}, {100.0f, 100.0f})->GetComponent<Image>();
        pie->fillDirection = FillDirection::Radial;
        pie->fillAmount = 0.6f;
        Node* scroll = scene.CreateNode("Scroll");
        scroll->SetLocalPosition({540.0f, 500.0f});
        scroll->SetSize({800.0f, 400.0f});
        scroll->AddComponent<ScrollArea>();
        inside = Box("Inside", {0.0f, 150.0f}, {300.0f, 300.0f}, Color{0.9f, 0.3f, 0.1f, 1.0f}, scroll);
    }

    // Draws the tree in places onto the kept frame and then whole onto the other; true when the
    // kept frame was drawn in places. Leaves both frames' pixels for Differing().
    bool DrawBoth() {
        SDL_Renderer* sdl = video->renderer();
        ++frame;
        art->BeginFrame(frame);
        texts->BeginFrame(frame);
        CanvasGeometry geometry = video->Geometry();
        width = geometry.pixelWidth();
        height = geometry.pixelHeight();
        SDL_SetRenderTarget(sdl, kept);
        renderer->Record(scene.root(), geometry, nullptr);
        bool inPlaces = frame > 1 && renderer->SubmitChanges(kBackground);
        if (!inPlaces) {
            Clear();
            renderer->Submit();
        }
        keptPixels = Read();
        wholeArt->BeginFrame(frame);
        wholeTexts->BeginFrame(frame);
        SDL_SetRenderTarget(sdl, fresh);
        whole->Record(scene.root(), geometry, nullptr);
        Clear();
        whole->Submit();
        pixels = Read();
        SDL_SetRenderTarget(sdl, nullptr);
        return inPlaces;
    }

    // Channels where the frame drawn in places differs from the one drawn whole.
    int Differing() const {
        int differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            differing += pixels[i] != keptPixels[i] ? 1 : 0;
        }
        return differing;
    }

    void Clear() {
        SDL_SetRenderDrawColor(video->renderer(), kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(video->renderer());
    }
    std::vector<std::uint8_t> Read() const {
        std::vector<std::uint8_t> read(static_cast<std::size_t>(width) * height * 3, 0);
        EXPECT_EQ(SDL_RenderReadPixels(video->renderer(), nullptr, SDL_PIXELFORMAT_RGB24, read.data(), width * 3), 0);
        return read;
    }

    std::unique_ptr<SvgCache> wholeArt;
    std::unique_ptr<TextCache> wholeTexts;
    std::unique_ptr<NodeRenderer> whole;
    SDL_Texture* kept = nullptr;
    SDL_Texture* fresh = nullptr;
    std::vector<std::uint8_t> keptPixels;
    Node* cloud = nullptr;
    Node* bird = nullptr;
    Node* branch = nullptr;
    Node* turned = nullptr;
    Node* inside = nullptr;
    GroupAlpha* group = nullptr;
    Text* label = nullptr;
    Image* tint = nullptr;
};

TEST_F(RedrawInPlaces, ChangesDrawnInPlacesShowWhatTheWholeFrameShows) {
    EXPECT_FALSE(DrawBoth()) << "the first frame has nothing to build on";
    struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"a cloud drifting behind the faded tree, a turned picture, a pie and the mirrored bird",
         [this] { cloud->SetLocalPosition(cloud->localPosition() + Vec2{37.0f, -3.0f}); }},
        {"a counter's text", [this] { label->text = "121"; }},
        {"a turned picture turning", [this] { turned->SetRotation(turned->rotation() + 7.0f); }},
        {"the faded group's alpha", [this] { group->alpha = 0.4f; }},
        {"a picture moving inside the scroll area's clip", [this] { inside->SetLocalPosition({90.0f, 190.0f}); }},
        {"a tint", [this] { tint->color = Color{0.8f, 0.2f, 0.6f, 0.5f}; }},
        {"a picture shown and hidden", [this] { bird->SetActive(!bird->activeSelf()); }},
        {"a picture of the faded group shown and hidden", [this] { branch->SetActive(!branch->activeSelf()); }},
        {"a small picture passing over part of the turned one", [this, passing = static_cast<Node*>(nullptr)]() mutable {
             if (passing == nullptr) {
                 passing = Art("Passing", "fruit", {290.0f, 1290.0f}, {40.0f, 40.0f});
             } else {
                 passing->SetLocalPosition(passing->localPosition() + Vec2{11.0f, 7.0f});
             }
         }},
        // A group that holds still for a frame is laid down from a picture kept of it, until it changes.
        {"the faded group moving every other frame", [this, step = 0]() mutable {
             if (step++ % 2 == 0) {
                 branch->SetLocalPosition(branch->localPosition() + Vec2{9.0f, 4.0f});
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        for (int step = 0; step < 4; ++step) {
            c.apply();
            EXPECT_TRUE(DrawBoth()) << "step " << step;
            EXPECT_EQ(Differing(), 0) << "step " << step;
        }
    }
}

TEST_F(RedrawInPlaces, AFrameThatChangedWidelyOrInItsMakeUpIsDrawnWhole) {
    DrawBoth();
    struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"the sky moved", [this] { scene.FindNode("Sky")->SetLocalPosition({560.0f, 960.0f}); }},
        {"a clipping scroll area added", [this] {
             Node* list = Box("List", {100.0f, 100.0f}, {50.0f, 50.0f}, kWhite);
             list->AddComponent<ScrollArea>();
         }},
        {"the scroll area's clip moved", [this] { scene.FindNode("Scroll")->SetLocalPosition({500.0f, 500.0f}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        EXPECT_FALSE(DrawBoth());
        EXPECT_EQ(Differing(), 0);
    }
}

}  // namespace
