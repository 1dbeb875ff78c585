#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/HitTester.h"
#include "platform/engine/SwipeDirection.h"
#include "platform/engine/Vec2.h"
#include "platform/engine/WeakRef.h"

class InputField;
class Node;
class ScrollArea;


// Turns pointer presses, moves and releases in canvas space into what the player meant: a tap on
// the button under the finger (pressed and released on the same one without moving away), a drag
// of the scroll area under it (carried on by a short fling), a horizontal swipe, or text typed
// into the field last tapped. Times are seconds on any steady clock. The window's input and the
// scene tests' taps both come through here, so a test taps only what a finger could.
class PointerRouter {
public:
    // A finger travelling further than this (canvas units) is no longer a tap.
    static constexpr float kTapSlop = 24.0f;
    // Swipes: at most this long, and at least this fraction of the canvas width, mainly sideways.
    static constexpr double kMaxSwipeSeconds = 1.0;
    static constexpr float kMinSwipeFraction = 0.09f;

    // Runs for each swipe.
    std::function<void(SwipeDirection)> onSwipe;

    // A finger or the mouse button comes down, moves and lifts, at canvas points of the tree under
    // root. Release returns what the tap activated; nothing when the gesture was no tap or missed.
    void Press(Node& root, Vec2 point, double time);
    void Move(Node& root, Vec2 point, double time);
    TapTarget Release(Node& root, Vec2 point, double time);
    // A press and a release at the same point and time; what the tap activated.
    TapTarget Tap(Node& root, Vec2 point, double time);
    // Lets go of a press without a tap, as when the window loses the pointer.
    void Cancel();
    // A mouse wheel turn over a scroll area: positive scrolls the content up.
    void Wheel(Node& root, Vec2 point, float canvasUnits);
    // Once per frame, the one place scroll areas are stepped: every shown one under root; a shown
    // field under root that asked for the typing since the last frame takes it.
    void Step(Node& root, double deltaTime);

    // Text entry into the focused field.
    void TypeText(const std::string& utf8);
    // Removes the last character (a whole UTF-8 sequence).
    void Backspace();
    // Ends the edit of the focused field (its listeners run) and lets go of it.
    void Submit();

    // The node held down right now, for the pressed look; nullptr when none.
    Node* pressedNode() const;
    InputField* focusedField() const { return focused.Get(); }
    bool dragging() const { return isDragging; }

private:
    // The press, and what it found under the finger.
    TapTarget PressAt(Node& root, Vec2 point, double time);
    // The release; `known` is what lies under the point when the caller knows it already.
    TapTarget ReleaseAt(Node& root, Vec2 point, double time, const TapTarget* known);
    void Activate(const TapTarget& target);
    void StopFling();
    void TakeRequestedFocus(Node& root);

    WeakRef<Node> pressedRef;
    WeakRef<ScrollArea> dragArea;
    WeakRef<InputField> focused;
    std::uint64_t seenFocusRequests = 0;
    bool isDown = false;
    bool isDragging = false;
    Vec2 start;
    Vec2 last;
    double startTime = 0.0;
    double lastTime = 0.0;
    float velocity = 0.0f;
};
