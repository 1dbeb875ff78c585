#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/PropertyTween.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Vec2.h"

class Image;
class Node;
class Text;

// Makes and steps the tweens of one scene (Scene::tweens()). A tween made during a frame first
// advances on the next frame, by that frame's delta time. Durations are play time.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    // Local position.
    Tween& Move(Node& node, Vec2 to, double duration);
    Tween& Scale(Node& node, Vec2 to, double duration);
    Tween& Scale(Node& node, float to, double duration);
    // Alpha of the colour.
    Tween& Fade(Image& image, float alpha, double duration);
    Tween& Fade(Text& text, float alpha, double duration);
    Tween& Fill(Image& image, float amount, double duration);
    // Any float: `write` receives the value each frame. SetTarget ties it to a node.
    Tween& Float(float from, float to, double duration, std::function<void(float)> write);
    Sequence& CreateSequence();

    // Kills every tween tied to that node, also inside sequences; returns how many.
    int KillTweensOf(const Node* node, bool complete = false);
    // Tweens made here that are still active, sequences counting as one.
    std::size_t activeCount() const;

    // `frame` is FrameCounter's number of this frame.
    void Step(std::uint64_t frame, double deltaTime);
    // Frames of deltaTime from the next one on in which no tween ends or runs a callback: a tween
    // that writes a value from its time (not in a sequence, its target alive) may be brought up to
    // date after such frames instead of on each of them; its OnComplete runs only where it ends.
    std::uint64_t IdleFrames(double deltaTime) const;
    // Counts that many frames into every tween, as Step would, and shows where they stand after.
    void Skip(std::uint64_t frames, double deltaTime);

    // The manager of the node's scene. A node in no scene (only while its scene is torn down)
    // gets a manager that is never stepped, and the error is logged.
    static TweenManager& For(Node& node);

private:
    friend class Sequence;

    template <class T>
    T& Add(std::unique_ptr<T> tween);
    std::unique_ptr<Tween> Release(Tween& tween);
    // Kills `tween` if it is tied to `node`, else looks inside it when it is a sequence.
    static int KillMatching(Tween& tween, const Node* node, bool complete);

    std::vector<std::unique_ptr<Tween>> tweens;
    bool stepping = false;
};
