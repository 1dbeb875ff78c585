#pragma once

#include "platform/engine/Vec2.h"

class Button;
class InputField;
class Node;
class ScrollArea;
class Toggle;

// What a tap reaches: the node and the pressable part on it (one of the three is set).
struct TapTarget {
    Node* node = nullptr;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    InputField* field = nullptr;

    explicit operator bool() const { return node != nullptr; }
};

// Finds what lies under a canvas point in drawing order: later siblings and children are drawn
// over earlier ones, inactive subtrees are not there, and a scroll area hides what lies outside it.
class HitTester {
public:
    // The topmost active, interactable button, toggle or input field whose rectangle holds the point.
    static TapTarget FindTapTarget(const Node& root, Vec2 canvasPoint);
    // The topmost active scroll area whose rectangle holds the point; nullptr when there is none.
    static ScrollArea* FindScrollArea(const Node& root, Vec2 canvasPoint);
    // Both of them, in one walk: what a finger going down needs.
    struct Under {
        TapTarget target;
        ScrollArea* area = nullptr;
    };
    static Under FindBoth(const Node& root, Vec2 canvasPoint);
    // The canvas point at the middle of the node's rectangle: where a tap by name lands.
    static Vec2 CentreOf(const Node& node);
};
