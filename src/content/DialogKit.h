#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/LayoutBox.h"
#include "platform/engine/Vec2.h"

class BackHandler;
class Button;
class Image;
class Node;
class Text;

// The dialogs' frame and the room inside it, shared by every popup of the game.

// Widths of the small questions and of the full screens; heights follow from their rows.
constexpr float kDialogWidth = 860.0f;
constexpr float kScreenWidth = 940.0f;
// Room between the panel's edge and its rows: the panel art's wooden frame and a margin.
constexpr float kPanelInset = 64.0f;
// The title ribbon lies over the top of the frame.
constexpr float kRibbonInset = 20.0f;
constexpr float kRowSpacing = 28.0f;
// Extra room between groups of rows.
constexpr float kGroupGap = 24.0f;
constexpr float kButtonGap = 80.0f;
constexpr float kItemGap = 20.0f;

// The close button sits this far inside the panel's top-right corner, within its rounding.
constexpr float kCloseInset = 16.0f;
constexpr Vec2 kCloseSize{96.0f, 96.0f};
// The first row keeps this clear of each side of the top, so that it never runs under the close button.
constexpr float kHeadingClearance = kCloseInset + kCloseSize.x - kPanelInset + kItemGap;

// The ribbon's least size; it widens with its panel. Its title stays on the band, off the tails.
constexpr Vec2 kRibbonSize{480.0f, 134.0f};
constexpr Padding kRibbonBand{80.0f, 18.0f, 80.0f, 36.0f};
constexpr Vec2 kTitleSize{320.0f, 80.0f};
// The warning is a ribbon too, taller, with room for three lines on its band: the longest
// warnings tell what became of an unreadable save.
constexpr Padding kWarningBand{70.0f, 22.0f, 70.0f, 48.0f};
constexpr Vec2 kWarningTextSize{880.0f, 150.0f};

constexpr Vec2 kWideButton{580.0f, 112.0f};
constexpr Vec2 kLinkButton{580.0f, 100.0f};
constexpr Vec2 kAnswerButton{300.0f, 112.0f};
constexpr Vec2 kSwitchButton{180.0f, 92.0f};
// A label on a button keeps to its raised face, off the shadow below it.
constexpr Padding kButtonFace{20.0f, 7.0f, 20.0f, 15.0f};

// A dialog being built: the panel its rows go in, and the parts of its frame that it has.
struct DialogView {
    Node* panel = nullptr;
    // Under the rows, filling the panel: takes the taps on the panel's empty room, which would
    // otherwise fall through to the dim and close the dialog.
    Node* backing = nullptr;
    Button* dim = nullptr;
    BackHandler* back = nullptr;
    Image* ribbon = nullptr;
    Text* title = nullptr;
    Button* close = nullptr;
};

// Whether a dialog offers a close button in its corner.
enum class Closing { ByButton, ByAnswerOnly };

// A dialog: a full-screen dim that takes the taps meant for the screen below, and a panel that
// pops in, with a title ribbon when it has a title. The dialog itself is the panel's parent.
DialogView Dialog(Node& canvas, const std::string& name, const std::string& title, Closing closing);
// Stacks the rows under the title, puts the close button in the top-right corner and sizes the
// panel to hold them, at least width wide. The first row is the heading when there is no ribbon.
void Arrange(const DialogView& dialog, float width, std::vector<LayoutBox> rows);
// What the dialog's close button, a tap on the dim around the panel and the Back key do; Back
// differs for a question, whose Back is its No.
void ClosedBy(const DialogView& dialog, const std::function<void()>& close, std::function<void()> back = {});
// Body text in the dialogs' ink.
Text* Body(Node& panel, const std::string& name, const std::string& text, Vec2 size, float fontSize);
