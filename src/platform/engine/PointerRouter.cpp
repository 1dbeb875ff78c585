/*
 * Turns one pointer's press, moves and release into a tap, a scroll drag, a fling or a swipe, and
 * sends typed text to the focused field. A press records the node and scroll area under the point
 * as weak references, so either may be freed during the gesture. Once a move passes the slop the
 * gesture stays a drag until release, and can no longer tap. Moves and releases without a press
 * before them do nothing.
 */
#include "platform/engine/PointerRouter.h"

#include <cmath>

#include "platform/engine/Button.h"
#include "platform/engine/CanvasSize.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/Toggle.h"

namespace {

// A finger that rested this long before letting go throws nothing.
constexpr double kFlingStillSeconds = 0.1;

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Testing activeSelf is enough because the walk has already passed the ancestors below root; a
// hidden node ends it for its whole subtree.
void StepScrollAreas(Node& node, double deltaTime) {
    if (!node.activeSelf()) {
        return;
    }
    if (auto* area = node.GetComponent<ScrollArea>()) {
        area->Step(deltaTime);
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        StepScrollAreas(*node.GetChild(i), deltaTime);
    }
}

}  // namespace

void PointerRouter::Press(Node& root, Vec2 point, double time) {
    PressAt(root, point, time);
}

TapTarget PointerRouter::PressAt(Node& root, Vec2 point, double time) {
    // Must run before dragArea is replaced: it halts the area of the previous gesture, even when
    // this press lands elsewhere.
    StopFling();
    isDown = true;
    isDragging = false;
    velocity = 0.0f;
    start = last = point;
    startTime = lastTime = time;
    HitTester::Under under = HitTester::FindBoth(root, point);
    pressedRef = under.target.node;
    dragArea = under.area;
    return under.target;
}

void PointerRouter::Move(Node& root, Vec2 point, double time) {
    (void)root;
    if (!isDown) {
        return;
    }
    // Measured from the press point, so slow creep adds up: moves of 10 units in one direction
    // become a drag on the third, at 30. The area then scrolls by that last 10 only, since last
    // has followed each move.
    if (!isDragging && Distance(point, start) > kTapSlop) {
        isDragging = true;
        pressedRef = nullptr;
    }
    if (isDragging) {
        if (ScrollArea* area = dragArea.Get()) {
            area->Drag(point.y - last.y);
            double elapsed = time - lastTime;
            // Two moves with the same time keep the earlier velocity instead of dividing by zero.
            if (elapsed > 0.0) {
                velocity = static_cast<float>((point.y - last.y) / elapsed);
            }
        }
    }
    last = point;
    lastTime = time;
}

TapTarget PointerRouter::Release(Node& root, Vec2 point, double time) {
    return ReleaseAt(root, point, time, nullptr);
}

TapTarget PointerRouter::ReleaseAt(Node& root, Vec2 point, double time, const TapTarget* known) {
    if (!isDown) {
        return {};
    }
    // A release at a new point counts as a last move, which can still start a drag and leaves
    // heldStill at 0. At an unchanged point lastTime stays put: last move at 2.00, release at
    // 2.15, and 0.15 s of rest means no fling.
    if (point != last) {
        Move(root, point, time);
    }
    double heldStill = time - lastTime;
    isDown = false;
    if (!isDragging) {
        TapTarget under = known != nullptr ? *known : HitTester::FindTapTarget(root, point);
        // Checking pressedRef first keeps a press on nothing from matching a release on nothing.
        bool tapped = pressedRef && under.node == pressedRef.Get();
        pressedRef = nullptr;
        if (!tapped) {
            return {};
        }
        Activate(under);
        return under;
    }
    Vec2 travel{point.x - start.x, point.y - start.y};
    bool quick = time - startTime <= kMaxSwipeSeconds;
    bool far = Distance(point, start) >= kMinSwipeFraction * CanvasSize::kWidth;
    bool sideways = std::abs(travel.x) > std::abs(travel.y);
    if (quick && far && sideways && onSwipe) {
        onSwipe(travel.x > 0.0f ? SwipeDirection::Right : SwipeDirection::Left);
    }
    // Read only after onSwipe, whose listener may have freed the area. A swipe does not rule out a
    // fling.
    ScrollArea* area = dragArea.Get();
    if (area != nullptr && heldStill <= kFlingStillSeconds) {
        area->Fling(velocity);
    }
    return {};
}

TapTarget PointerRouter::Tap(Node& root, Vec2 point, double time) {
    // Nothing runs between the two halves of a tap: what lay under the finger still does.
    TapTarget under = PressAt(root, point, time);
    return ReleaseAt(root, point, time, &under);
}

void PointerRouter::Cancel() {
    StopFling();
    isDown = false;
    isDragging = false;
    pressedRef = nullptr;
    velocity = 0.0f;
}

void PointerRouter::Wheel(Node& root, Vec2 point, float canvasUnits) {
    if (ScrollArea* area = HitTester::FindScrollArea(root, point)) {
        area->Drag(canvasUnits);
    }
}

void PointerRouter::Step(Node& root, double deltaTime) {
    if (seenFocusRequests != InputField::focusRequests) {
        seenFocusRequests = InputField::focusRequests;
        TakeRequestedFocus(root);
    }
    StepScrollAreas(root, deltaTime);
}

void PointerRouter::TakeRequestedFocus(Node& root) {
    InputField* latest = nullptr;
    for (InputField* field : root.GetComponentsInChildren<InputField>()) {
        bool shown = field->node() != nullptr && field->node()->activeInHierarchy();
        // The highest requestedAs wins: of shown fields holding 3 and 5, the 5 takes focus.
        if (shown && field->interactable && field->requestedAs != 0 &&
            (latest == nullptr || field->requestedAs > latest->requestedAs)) {
            latest = field;
        }
    }
    if (latest == nullptr || latest == focused.Get()) {
        return;
    }
    latest->requestedAs = 0;
    // Submit ends the edit of whichever field is focused, so it has to come before the new one is
    // stored.
    Submit();
    focused = latest;
}

void PointerRouter::StopFling() {
    if (ScrollArea* area = dragArea.Get()) {
        area->Fling(0.0f);
    }
}

void PointerRouter::Activate(const TapTarget& target) {
    if (target.field != nullptr) {
        // Tapping the focused field again continues its edit; another target ends it before its
        // own click runs.
        if (focused.Get() != target.field) {
            Submit();
        }
        focused = target.field;
        return;
    }
    Submit();
    if (target.button != nullptr) {
        target.button->Click();
    } else if (target.toggle != nullptr) {
        target.toggle->Click();
    }
}

void PointerRouter::TypeText(const std::string& utf8) {
    if (InputField* field = focused.Get()) {
        field->text += utf8;
    }
}

void PointerRouter::Backspace() {
    InputField* field = focused.Get();
    if (field == nullptr || field->text.empty()) {
        return;
    }
    std::string& text = field->text;
    std::size_t cut = text.size() - 1;
    // Continuation bytes look like 10xxxxxx, so step back to the lead byte: for C3 A9, cut moves
    // from A9 to C3 and both go.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.erase(cut);
}

void PointerRouter::Submit() {
    InputField* field = focused.Get();
    // Cleared before EndEdit, so a listener that calls Submit again finds no field to end twice.
    focused = nullptr;
    if (field != nullptr) {
        field->EndEdit();
    }
}

Node* PointerRouter::pressedNode() const {
    return isDown ? pressedRef.Get() : nullptr;
}
