#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/Ease.h"
#include "platform/engine/Object.h"
#include "platform/engine/WeakRef.h"

class Node;
class TweenManager;

// How a tween with several loops repeats: from the start each time, or back and forth.
enum class LoopType { Restart, Yoyo };

// A timed change of a value in play time, made and stepped by a scene's TweenManager.
// Settings are made right after creation, before the first frame steps it. A tween reads its
// start value when it begins (after its delay), ends exactly on its end value, and stops
// silently (no OnComplete) once what it changes has been destroyed. It is freed once it has
// completed or been killed: keep a WeakRef<Tween> to refer to it later.
class Tween : public Object {
public:
    ~Tween() override = default;

    Tween& SetEase(Ease ease);
    // Play time before it begins.
    Tween& SetDelay(double seconds);
    // Passes to play; -1 repeats without end (and never completes by itself).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs once, when the last pass ends (or on Kill with complete).
    Tween& OnComplete(std::function<void()> callback);
    // Ties the tween to a node: it ends with the node, and KillTweensOf(node) reaches it.
    Tween& SetTarget(Node* node);

    // Stops the tween where it is; with complete, it first jumps to its end and runs OnComplete.
    void Kill(bool complete = false);
    // Neither completed nor killed (nor inside a sequence that is).
    bool IsActive() const;
    Node* target() const { return targetNode.Get(); }
    Ease ease() const { return easing; }
    // One pass, without the delay.
    double duration() const { return length; }

protected:
    // `link` is what the tween writes to; it stops once that is gone. Null: it writes to nothing of the scene.
    Tween(double duration, Node* target, const Object* link);

    // Reads the start values; called once, when the delay is over.
    virtual void Begin() {}
    // Shows the state at `fraction` of pass number `pass` (0 = start values, 1 = end values).
    virtual void Render(std::int64_t pass, double fraction) = 0;
    // True on the passes of a yoyo that run from the end back to the start.
    bool IsReturnPass(std::int64_t pass) const { return loopType == LoopType::Yoyo && pass % 2 == 1; }
    void SetDuration(double seconds) { length = seconds; }
    bool HasBegun() const { return begun; }

private:
    friend class TweenManager;
    friend class Sequence;

    // Shows the state at a position on this tween's own timeline, delay included, and runs
    // OnComplete when the position reaches the end.
    void Seek(double position);
    bool LinkLost() const { return linked && !linkObject; }
    // Delay plus every pass; only meaningful with a finite loop count.
    double TotalDuration() const { return startDelay + length * loopCount; }

    double length;
    double startDelay = 0.0;
    int loopCount = 1;
    LoopType loopType = LoopType::Restart;
    Ease easing = Ease::Linear;
    std::function<void()> onComplete;
    WeakRef<Node> targetNode;
    WeakRef<Object> linkObject;
    bool linked = false;

    double elapsed = 0.0;
    bool begun = false;
    bool completed = false;
    bool killed = false;
    Tween* parentSequence = nullptr;
    TweenManager* manager = nullptr;
    std::uint64_t createdIn = 0;
};
