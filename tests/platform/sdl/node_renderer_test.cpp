/*
 * Builds small node trees, draws them into a window and checks the pixels that come out: order,
 * blending, fills, clipping, turning, art, text and animated figures. A test adds nodes to the
 * fixture's scene, calls Draw() and then reads the frame through AtCanvas() or LitCanvas(), which
 * take canvas units and go through Pixel(). A changed node shows in those readings after another
 * Draw(), so tests alternate between changing, drawing and checking. The text and figure fixtures
 * add builders whose fixed boxes match the regions their counting helpers read. One test calls
 * Record() and Submit() itself, because it checks the value Record() returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "SdlTestCanvas.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Text.h"

namespace {

const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

using Rgb = std::array<int, 3>;

// The window pixel (540 x 960, half the canvas) that shows a canvas point.
std::pair<int, int> Pixel(float x, float y) {
    // Canvas y grows upwards and pixel rows grow downwards, hence the subtraction: canvas (540,
    // 1500) is pixel (270, 210). The mapping holds for a window with no bars beside the canvas; a
    // test that opens a wider one must use At() with window pixels.
    return {static_cast<int>(x / 2.0f), static_cast<int>((1920.0f - y) / 2.0f)};
}

class NodeRendererTest : public SdlTestCanvas {
protected:
    Rgb AtCanvas(float x, float y) const {
        auto [px, py] = Pixel(x, y);
        return At(px, py);
    }
    // Takes canvas edges with bottom below top. The flip in y makes the canvas top the smaller
    // pixel row, so the corners are paired as left-top and right-bottom: (340, 880, 740, 1040)
    // becomes columns 170 to 370 and rows 440 to 520.
    int LitCanvas(float left, float bottom, float right, float top) const {
        auto [l, t] = Pixel(left, top);
        auto [r, b] = Pixel(right, bottom);
        return Lit(l, t, r, b);
    }
};

TEST_F(NodeRendererTest, DrawsInSiblingOrderWithChildrenOverTheirParent) {
    Node* back = Box("Back", {540.0f, 960.0f}, {800.0f, 800.0f}, kRed);
    // A child's position is relative to its parent, so this one is centred at 540 - 200 = 340 on
    // the canvas.
    Box("Child", {-200.0f, 0.0f}, {200.0f, 200.0f}, kGreen, back);
    // Spans x 740 to 1140, while the red box ends at 940. The probe at 900 lies in both and tells
    // which is on top; the one at 1000 lies in the blue alone.
    Box("Front", {940.0f, 960.0f}, {400.0f, 200.0f}, kBlue);
    Draw();
    EXPECT_EQ(AtCanvas(540.0f, 960.0f), (Rgb{255, 0, 0}));
    EXPECT_EQ(AtCanvas(340.0f, 960.0f), (Rgb{0, 255, 0}));
    EXPECT_EQ(AtCanvas(900.0f, 960.0f), (Rgb{0, 0, 255})) << "the later sibling covers the red";
    EXPECT_EQ(AtCanvas(540.0f, 1500.0f), (Rgb{0, 0, 0}));

    back->SetAsLastSibling();
    Draw();
    EXPECT_EQ(AtCanvas(900.0f, 960.0f), (Rgb{255, 0, 0}));
    back->SetActive(false);
    Draw();
    EXPECT_EQ(AtCanvas(540.0f, 960.0f), (Rgb{0, 0, 0})) << "an inactive node and its children are not drawn";
    EXPECT_EQ(AtCanvas(1000.0f, 960.0f), (Rgb{0, 0, 255}));
}

TEST_F(NodeRendererTest, ColourAlphaBlendsOverWhatIsBelow) {
    Box("Base", {540.0f, 960.0f}, {400.0f, 400.0f}, kWhite);
    Box("Veil", {540.0f, 960.0f}, {400.0f, 400.0f}, Color{0.0f, 0.0f, 0.0f, 0.5f});
    Node* gone = Box("Gone", {540.0f, 960.0f}, {400.0f, 400.0f}, kRed);
    // This box is on top of the others, so if it left a trace, red would rise above blue. The
    // equal channels checked below rule that out, and half black over white gives 255 * 0.5, about
    // 128.
    gone->GetComponent<Image>()->color.a = 0.0f;
    Draw();
    Rgb c = AtCanvas(540.0f, 960.0f);
    EXPECT_NEAR(c[0], 128, 3);
    EXPECT_EQ(c[0], c[2]);
}

TEST_F(NodeRendererTest, AnOpaquePictureStillFades) {
    Box("Under", {540.0f, 960.0f}, {1080.0f, 1920.0f}, kWhite);
    Node* sky = scene.CreateNode("Sky");
    sky->SetLocalPosition({540.0f, 960.0f});
    sky->SetSize({1080.0f, 1920.0f});
    Image* picture = sky->AddComponent<Image>("sky");
    Draw();
    Draw();
    // The case is about art the cache marks opaque, so the test stops here if the sky is not. The
    // size asked for is the node's 1080 x 1920 canvas units in window pixels.
    ASSERT_TRUE(art->Get("sky", 540, 960)->opaque);
    Rgb solid = AtCanvas(100.0f, 1800.0f);
    picture->color.a = 0.5f;
    Draw();
    Rgb faded = AtCanvas(100.0f, 1800.0f);
    for (int channel = 0; channel < 3; ++channel) {
        // At alpha 0.5 over white, each channel lands midway between its solid value and 255: a
        // solid 101 becomes 178.
        EXPECT_NEAR(faded[channel], (solid[channel] + 255) / 2, 3) << channel;
    }
}

struct FillCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    FillDirection direction;
    float amount;
    // Which quarters of the box are drawn: top left, top right, bottom left, bottom right.
    std::array<bool, 4> lit;
};

class Fills : public NodeRendererTest, public testing::WithParamInterface<FillCase> {};

TEST_P(Fills, ShowThePartTheFillAmountAsksFor) {
    const FillCase& c = GetParam();
    Node* box = Box("Bar", {540.0f, 960.0f}, {800.0f, 800.0f}, kWhite);
    box->GetComponent<Image>()->fillDirection = c.direction;
    box->GetComponent<Image>()->fillAmount = c.amount;
    Draw();
    // The centres of the box's four quarters, in the order of FillCase::lit. The box spans 140 to
    // 940 by 560 to 1360, so each probe is 200 units from the nearest edge or midline and soft
    // edges cannot sway it.
    const Vec2 quarters[4] = {{340.0f, 1160.0f}, {740.0f, 1160.0f}, {340.0f, 760.0f}, {740.0f, 760.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AtCanvas(quarters[i].x, quarters[i].y)[0] > 128, c.lit[i]) << "quarter " << i;
    }
}

// Radial fills start at twelve o'clock: a quarter lights the top right, and three quarters go on
// through bottom right and bottom left, leaving the top left dark. The amount 3.0 must look like a
// full bar.
INSTANTIATE_TEST_SUITE_P(Directions, Fills, testing::Values(
    FillCase{"LeftToRight", FillDirection::LeftToRight, 0.5f, {true, false, true, false}},
    FillCase{"RightToLeft", FillDirection::RightToLeft, 0.5f, {false, true, false, true}},
    FillCase{"BottomToTop", FillDirection::BottomToTop, 0.5f, {false, false, true, true}},
    FillCase{"TopToBottom", FillDirection::TopToBottom, 0.5f, {true, true, false, false}},
    FillCase{"RadialFromTwelveClockwise", FillDirection::Radial, 0.25f, {false, true, false, false}},
    FillCase{"RadialThreeQuarters", FillDirection::Radial, 0.75f, {false, true, true, true}},
    FillCase{"Empty", FillDirection::LeftToRight, 0.0f, {false, false, false, false}},
    FillCase{"OverFullIsClamped", FillDirection::LeftToRight, 3.0f, {true, true, true, true}}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(NodeRendererTest, AScrollAreaClipsItsContent) {
    Node* view = scene.CreateNode("View");
    view->SetLocalPosition({540.0f, 960.0f});
    view->SetSize({1080.0f, 400.0f});
    auto* area = view->AddComponent<ScrollArea>();
    // The content is 1200 tall in a view 400 tall, so it would reach from 360 to 1560 while the
    // view shows 760 to 1160. The probes at 1300 and 600 are inside the content but outside the
    // view.
    area->content = Box("Content", {0.0f, 0.0f}, {600.0f, 1200.0f}, kGreen, view);
    Draw();
    EXPECT_EQ(AtCanvas(540.0f, 960.0f), (Rgb{0, 255, 0}));
    EXPECT_EQ(AtCanvas(540.0f, 1300.0f), (Rgb{0, 0, 0}));
    EXPECT_EQ(AtCanvas(540.0f, 600.0f), (Rgb{0, 0, 0}));
}

TEST_F(NodeRendererTest, NothingIsDrawnOnTheBarsBesideTheCanvas) {
    // At 960 pixels high the canvas is 540 wide, which leaves 230 on each side of a 1000-pixel
    // window. Columns 100 and 900 are therefore on the bars and 500 is on the canvas.
    Open(1000, 960);
    Box("Huge", {540.0f, 960.0f}, {5000.0f, 5000.0f}, kRed);
    Draw();
    EXPECT_EQ(At(100, 480), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(900, 480), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(500, 480), (Rgb{255, 0, 0}));
}

TEST_F(NodeRendererTest, TurnsAndMirrorsWithTheNode) {
    Node* bar = Box("Bar", {540.0f, 960.0f}, {800.0f, 100.0f}, kWhite);
    Draw();
    EXPECT_EQ(AtCanvas(540.0f, 1300.0f)[0], 0);
    // The bar's long side now runs from 560 to 1360 in y and its width shrinks to 490 to 590 in x,
    // so the probe at 1300 lights up and the one at 900 goes dark.
    bar->SetRotation(90.0f);
    Draw();
    EXPECT_EQ(AtCanvas(540.0f, 1300.0f)[0], 255);
    EXPECT_EQ(AtCanvas(900.0f, 960.0f)[0], 0);

    // A bar hanging off its left-hand pivot points the other way once mirrored.
    bar->SetRotation(0.0f);
    // The node's position now marks the bar's left end, so it covers 540 to 1340. Mirroring turns
    // it about that pivot to -260 to 540, which swaps the two probes.
    bar->SetPivot({0.0f, 0.5f});
    Draw();
    EXPECT_EQ(AtCanvas(800.0f, 960.0f)[0], 255);
    EXPECT_EQ(AtCanvas(300.0f, 960.0f)[0], 0);
    bar->SetFlipped(true);
    Draw();
    EXPECT_EQ(AtCanvas(800.0f, 960.0f)[0], 0);
    EXPECT_EQ(AtCanvas(300.0f, 960.0f)[0], 255);
}

TEST_F(NodeRendererTest, DrawsSvgArtInsideItsRectangleAndSkipsMissingArt) {
    Node* button = scene.CreateNode("Play");
    button->SetLocalPosition({540.0f, 960.0f});
    button->SetSize({400.0f, 160.0f});
    button->AddComponent<Image>("ui/button_green");
    Node* missing = scene.CreateNode("Missing");
    missing->SetLocalPosition({540.0f, 400.0f});
    missing->SetSize({400.0f, 160.0f});
    missing->AddComponent<Image>("no/such_art");
    Draw();
    EXPECT_GT(LitCanvas(340.0f, 880.0f, 740.0f, 1040.0f), 100 * 40 * 7 / 10);
    EXPECT_EQ(LitCanvas(0.0f, 1100.0f, 1080.0f, 1920.0f), 0);
    // This region takes in the box of the missing art, 320 to 480 in y, so a zero count shows that
    // nothing is drawn in its place.
    EXPECT_EQ(LitCanvas(0.0f, 0.0f, 1080.0f, 800.0f), 0);
    Rgb middle = AtCanvas(540.0f, 960.0f);
    EXPECT_GT(middle[1], middle[0]) << "green art";
}

// A dialog's dim over the screen as the game draws it: full-canvas art (an opaque copy), art with
// soft edges and a turned picture below, then a flat veil over the whole canvas.
TEST_F(NodeRendererTest, AVeilOverTheWholeCanvasDarkensEveryPictureBelowItByItsAlpha) {
    const Color veil{0.05f, 0.08f, 0.12f, 0.6f};
    Node* sky = scene.CreateNode("Sky");
    sky->SetLocalPosition({540.0f, 960.0f});
    sky->SetSize({1080.0f, 1920.0f});
    sky->AddComponent<Image>("sky");
    Node* cloud = scene.CreateNode("Cloud");
    cloud->SetLocalPosition({540.0f, 1400.0f});
    cloud->SetSize({600.0f, 300.0f});
    cloud->AddComponent<Image>("cloud_0");
    Node* turned = Box("Turned", {300.0f, 500.0f}, {200.0f, 200.0f}, kRed);
    turned->SetRotation(30.0f);
    Draw();
    // A copy is needed because the next Draw() replaces the pixels with the veiled frame.
    std::vector<std::uint8_t> below = pixels;
    Box("Dim", {540.0f, 960.0f}, {1080.0f, 1920.0f}, veil);
    Draw();
    auto bytes = veil.ToBytes();
    int checked = 0;
    // Samples a grid instead of every pixel: 26 rows by 19 columns in the 540 x 960 window, 494
    // points. The count checked after the loops makes the test fail if the frame was empty and
    // nothing was compared.
    for (int y = 0; y < height; y += 37) {
        for (int x = 0; x < width; x += 29) {
            for (int channel = 0; channel < 3; ++channel) {
                std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3 + channel;
                // Plain alpha blending: with the veil at 0.6, a channel of 255 keeps 102 and gains
                // 0.6 of the veil's own channel. The slack of 3 leaves room for rounding.
                double expected = below[i] * (1.0 - veil.a) + bytes[channel] * veil.a;
                ASSERT_NEAR(pixels[i], expected, 3.0) << "at " << x << ", " << y;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 400);
}

// A frame is drawn again only when some pixel would change: a still tree records the same frame.
TEST_F(NodeRendererTest, ARecordedFrameDiffersFromTheLastOnlyWhenAPixelWould) {
    // Moves are in canvas units, two to a pixel: 0.2 is a tenth of a pixel and must not count as a
    // change, while 2.0 is a whole pixel and must.
    struct Case {
        const char* change;
        std::function<void(Node&, Text&)> apply;
        bool differs;
    } cases[] = {
        {"nothing", [](Node&, Text&) {}, false},
        {"a move of a tenth of a pixel", [](Node& box, Text&) { box.SetLocalPosition(box.localPosition() + Vec2{0.2f, 0.0f}); }, false},
        {"a move of a pixel", [](Node& box, Text&) { box.SetLocalPosition(box.localPosition() + Vec2{2.0f, 0.0f}); }, true},
        {"a colour", [](Node& box, Text&) { box.GetComponent<Image>()->color = kRed; }, true},
        {"a fade", [](Node& box, Text&) { box.GetComponent<Image>()->color.a = 0.5f; }, true},
        {"a label's text", [](Node&, Text& label) { label.text = "121"; }, true},
        {"a hidden node", [](Node& box, Text&) { box.SetActive(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case gets its own scene, so an earlier change cannot leak into a later one.
        Scene fresh{"Frames"};
        Node* box = fresh.CreateNode("Box");
        box->SetLocalPosition({540.0f, 960.0f});
        box->SetSize({200.0f, 200.0f});
        box->AddComponent<Image>()->color = kWhite;
        Node* counter = fresh.CreateNode("Counter");
        counter->SetLocalPosition({540.0f, 400.0f});
        counter->SetSize({300.0f, 80.0f});
        Text* label = counter->AddComponent<Text>("120");
        label->color = kWhite;
        CanvasGeometry geometry = video->Geometry();
        // The result is ignored because this frame is compared with whatever the renderer recorded
        // before, such as the last case's tree. It sets the baseline for the two checks that
        // follow.
        renderer->Record(fresh.root(), geometry, nullptr);
        renderer->Submit();
        EXPECT_FALSE(renderer->Record(fresh.root(), geometry, nullptr)) << "the same tree twice";
        renderer->Submit();
        c.apply(*box, *label);
        EXPECT_EQ(renderer->Record(fresh.root(), geometry, nullptr), c.differs);
        renderer->Submit();
    }
}

TEST_F(NodeRendererTest, AHeldButtonLooksPressed) {
    Node* plain = Box("Plain", {300.0f, 960.0f}, {200.0f, 200.0f}, kWhite);
    // Draw()'s first argument is the node taken as held. Its white must darken, yet stay above 150
    // so the button remains easy to see.
    Draw(plain);
    Rgb held = AtCanvas(300.0f, 960.0f);
    EXPECT_LT(held[0], 255);
    EXPECT_GT(held[0], 150);
}

// The lit pixels of a label, counted per column third and in the label's colour.
class TextDrawing : public NodeRendererTest {
protected:
    // The box spans 90 to 990 by 860 to 1060 on the canvas. Thirds() has those edges written in,
    // so the two must change together.
    Text* Label(const std::string& text, TextAlignment alignment = TextAlignment::Center) {
        Node* node = scene.CreateNode("Label");
        node->SetLocalPosition({540.0f, 960.0f});
        node->SetSize({900.0f, 200.0f});
        Text* label = node->AddComponent<Text>(text);
        label->fontSize = 80.0f;
        label->color = kWhite;
        label->alignment = alignment;
        return label;
    }
    // Lit pixels in the left, middle and right third of the label's box.
    std::array<int, 3> Thirds() const {
        return {LitCanvas(90.0f, 860.0f, 390.0f, 1060.0f), LitCanvas(390.0f, 860.0f, 690.0f, 1060.0f),
                LitCanvas(690.0f, 860.0f, 990.0f, 1060.0f)};
    }
    // Counts over the whole frame, with every channel having to lie within the tolerance. Blended
    // edge pixels mostly fall outside a small tolerance, so the tests ask for a minimum count and
    // not an exact one.
    int CountColour(Rgb wanted, int tolerance) const {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Rgb c = At(x, y);
                count += std::abs(c[0] - wanted[0]) <= tolerance && std::abs(c[1] - wanted[1]) <= tolerance &&
                         std::abs(c[2] - wanted[2]) <= tolerance;
            }
        }
        return count;
    }
};

TEST_F(TextDrawing, PlacesTheLabelByItsAlignment) {
    Text* label = Label("Wake", TextAlignment::Left);
    Draw();
    auto left = Thirds();
    EXPECT_GT(left[0], 200);
    // Holds because the word is short enough at this size to stay out of the far third; a longer
    // text or larger font would break the check without the alignment being wrong.
    EXPECT_EQ(left[2], 0);
    label->alignment = TextAlignment::Right;
    Draw();
    auto right = Thirds();
    EXPECT_EQ(right[0], 0);
    EXPECT_GT(right[2], 200);
}

TEST_F(TextDrawing, ColourTagsAndOutlineShowInTheirColours) {
    Text* label = Label("12 <color=#FF0000FF>REAL</color> <b>Trees</b>");
    Draw();
    EXPECT_GT(CountColour({255, 0, 0}, 10), 100);
    EXPECT_GT(CountColour({255, 255, 255}, 10), 100);
    // No blue may show before the outline is set, so the blue counted after the second Draw() must
    // come from it.
    EXPECT_EQ(CountColour({0, 0, 255}, 40), 0);

    label->text = "Trees";
    label->outlineColor = kBlue;
    Draw();
    EXPECT_GT(CountColour({0, 0, 255}, 40), 100) << "the outline";
    EXPECT_GT(CountColour({255, 255, 255}, 10), 100) << "the letters over it";
}

TEST_F(TextDrawing, AFadedLabelKeepsItsTextureAndDrawsFainter) {
    Text* label = Label("Fade");
    Draw();
    std::size_t bytes = texts->textureBytes();
    label->color.a = 0.5f;
    Draw();
    // An unchanged byte count shows that the fade did not add a second texture for the label. At
    // half alpha over black the letters come out near 128, with no full white left.
    EXPECT_EQ(texts->textureBytes(), bytes);
    EXPECT_EQ(CountColour({255, 255, 255}, 10), 0);
    EXPECT_GT(CountColour({128, 128, 128}, 10), 50);
}

TEST_F(TextDrawing, LongTextWrapsInsideTheBox) {
    Node* node = scene.CreateNode("Message");
    node->SetLocalPosition({540.0f, 960.0f});
    // The box spans 340 to 740 in x, too narrow for the sentence on one line. The empty strips
    // start 10 units outside it, and the text must be lit within.
    node->SetSize({400.0f, 600.0f});
    node->AddComponent<Text>("Sign In to save your progress for later")->fontSize = 50.0f;
    Draw();
    EXPECT_EQ(LitCanvas(0.0f, 0.0f, 330.0f, 1920.0f), 0);
    EXPECT_EQ(LitCanvas(750.0f, 0.0f, 1080.0f, 1920.0f), 0);
    EXPECT_GT(LitCanvas(340.0f, 660.0f, 740.0f, 1260.0f), 500);
}

TEST_F(TextDrawing, AnInputFieldShowsWhatWasTypedOrAFaintPlaceholder) {
    // The empty label supplies the white style, and the field sits on the same node, so what shows
    // comes from the field's placeholder or text.
    Text* style = Label("");
    auto* field = style->node()->AddComponent<InputField>();
    field->placeholder = "Your name";
    Draw();
    EXPECT_EQ(CountColour({255, 255, 255}, 10), 0);
    EXPECT_GT(CountColour({128, 128, 128}, 10), 50) << "the placeholder, at half strength";
    field->text = "Ann";
    Draw();
    int typed = Lit(0, 0, width, height);
    EXPECT_GT(CountColour({255, 255, 255}, 10), 50);
    // The second argument is the field that has the focus. Text and style are the same as in the
    // frame before, so the extra lit pixels are the caret's.
    Draw(nullptr, field);
    EXPECT_GT(Lit(0, 0, width, height), typed) << "the caret while it has the focus";
}

class FigureDrawing : public NodeRendererTest {
protected:
    // Its box spans 340 to 740 by 760 to 1160, the area that Halves() splits at the node's centre,
    // x = 540.
    Node* Weasel() {
        Node* node = scene.CreateNode("Carrier");
        node->SetLocalPosition({540.0f, 960.0f});
        node->SetSize({400.0f, 400.0f});
        node->AddComponent<Image>("figures/weasel");
        node->AddComponent<Animator>()->Play("idle");
        return node;
    }
    // Lit pixels of the left and right halves of the figure's box.
    std::pair<int, int> Halves() const {
        return {LitCanvas(340.0f, 760.0f, 540.0f, 1160.0f), LitCanvas(540.0f, 760.0f, 740.0f, 1160.0f)};
    }
};

TEST_F(FigureDrawing, StandsOnItsBoxAndTurnsWithItsFacing) {
    ASSERT_NE(figures.Find("weasel"), nullptr);
    Node* weasel = Weasel();
    Draw();
    auto [left, right] = Halves();
    EXPECT_GT(left + right, 5000);
    EXPECT_EQ(LitCanvas(0.0f, 0.0f, 1080.0f, 700.0f), 0) << "nothing below its feet";
    weasel->SetFlipped(true);
    Draw();
    auto [flippedLeft, flippedRight] = Halves();
    // Mirroring about the centre swaps the halves' counts. The slack is 2 percent of the lit
    // total, so 5000 lit pixels allow a difference of 100.
    EXPECT_NEAR(flippedLeft, right, (left + right) / 50);
    EXPECT_NEAR(flippedRight, left, (left + right) / 50);
}

TEST_F(FigureDrawing, MovesWithTheAnimatorsTime) {
    Node* weasel = Weasel();
    auto* animator = weasel->GetComponent<Animator>();
    animator->Play("walk_fruit");
    Draw();
    std::vector<std::uint8_t> first = pixels;
    // Moves the clip on by hand between two draws of an otherwise unchanged tree, so a difference
    // in the pixels comes from the animator's time.
    animator->Update(0.15);
    Draw();
    EXPECT_NE(pixels, first);
}

}  // namespace
