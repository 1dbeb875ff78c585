#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Tween.h"

// Tweens placed on one timeline and played as one tween: Append puts a tween after what is
// there, Join starts it with the last one appended, Insert at a given time. A tween put in a
// sequence must be fresh (made by the same manager, not yet stepped, in no other sequence);
// the sequence then owns and steps it. The timeline is fixed once the sequence has begun.
// A tween looping without end plays once inside a sequence.
class Sequence : public Tween {
public:
    Sequence();

    Sequence& Append(Tween& tween);
    Sequence& Join(Tween& tween);
    Sequence& Insert(double at, Tween& tween);
    Sequence& AppendInterval(double seconds);
    // Runs when the timeline passes this point going forward.
    Sequence& AppendCallback(std::function<void()> callback);

protected:
    void Render(std::int64_t pass, double fraction) override;

private:
    friend class TweenManager;

    struct Part {
        double start;
        std::unique_ptr<Tween> tween;
    };
    struct Callback {
        double at;
        std::function<void()> run;
    };

    bool Place(double start, Tween& tween);
    bool Editable() const;

    std::vector<Part> parts;
    std::vector<Callback> callbacks;
    double end = 0.0;
    double lastStart = 0.0;
    std::int64_t lastPass = -1;
    double lastTime = -1.0;
};
