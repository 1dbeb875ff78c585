#include "content/DialogKit.h"

#include <utility>

#include "content/Layout.h"
#include "content/Palette.h"
#include "content/PopupEntrance.h"
#include "content/ViewKit.h"
#include "platform/engine/BackHandler.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

// A dialog: a full-screen dim that takes the taps meant for the screen below, and a panel that
// pops in, with a title ribbon when it has a title. The dialog itself is the panel's parent.
DialogView Dialog(Node& canvas, const std::string& name, const std::string& title, Closing closing) {
    Node* dialog = ViewKit::Group(canvas, name, {}, Layout::kScreen, ViewKit::kCentre);
    Image* dim = ViewKit::Tint(*dialog, "Dim", Palette::kDim, Layout::kScreen);
    // Sized by Arrange, to its rows.
    Image* panel = ViewKit::Sprite(*dialog, "Panel", "ui/panel", {});
    panel->node()->AddComponent<PopupEntrance>();
    DialogView view{panel->node()};
    view.dim = dim->node()->AddComponent<Button>();
    view.back = dialog->AddComponent<BackHandler>();
    // Drawn nothing: a node without an image shows no pressed look either.
    view.backing = ViewKit::Group(*view.panel, "Backing", {});
    view.backing->AddComponent<Button>();
    if (!title.empty()) {
        view.ribbon = ViewKit::Sprite(*view.panel, "Ribbon", "ui/ribbon", kRibbonSize);
        view.title = ViewKit::OutlinedLabel(*view.ribbon->node(), "Title", title, kTitleSize, 52.0f);
    }
    if (closing == Closing::ByButton) {
        view.close = ViewKit::PushButton(*view.panel, "CloseButton", "ui/button_close", kCloseSize);
    }
    dialog->SetActive(false);
    return view;
}

// Stacks the rows under the title, puts the close button in the top-right corner and sizes the
// panel to hold them, at least width wide. The first row is the heading when there is no ribbon.
void Arrange(const DialogView& dialog, float width, std::vector<LayoutBox> rows) {
    float top = kPanelInset;
    if (dialog.ribbon != nullptr) {
        LayoutBox title = LayoutBox::Of(dialog.title).Fill().Pad(kRibbonBand);
        rows.insert(rows.begin(), LayoutBox::Of(dialog.ribbon).FillWidth().Holding(title));
        top = kRibbonInset;
    }
    if (dialog.close != nullptr && !rows.empty()) {
        rows.front() = LayoutBox::Column(0.0f, {rows.front()}).FillWidth().Pad(Padding::Sides(kHeadingClearance, 0.0f));
    }
    std::vector<LayoutBox> layers{
        LayoutBox::Of(*dialog.backing).Fill(),
        LayoutBox::Column(kRowSpacing, std::move(rows)).Fill().Pad({kPanelInset, top, kPanelInset, kPanelInset})};
    if (dialog.close != nullptr) {
        layers.push_back(LayoutBox::Of(dialog.close).Align(Edge::TopRight).Pad(Padding::All(kCloseInset)));
        // Over every row, for the eye and for the finger.
        dialog.close->node()->SetAsLastSibling();
    }
    LayoutBox::Overlay(std::move(layers)).Fit(*dialog.panel, {width, 0.0f});
}

// What the dialog's close button, a tap on the dim around the panel and the Back key do; Back
// differs for a question, whose Back is its No.
void ClosedBy(const DialogView& dialog, const std::function<void()>& close, std::function<void()> back) {
    if (dialog.close != nullptr) {
        dialog.close->onClick.Subscribe(close);
    }
    dialog.dim->onClick.Subscribe(close);
    dialog.back->onBack.Subscribe(back ? std::move(back) : close);
}

Text* Body(Node& panel, const std::string& name, const std::string& text, Vec2 size, float fontSize) {
    return ViewKit::Label(panel, name, text, size, fontSize, Palette::kBark);
}

