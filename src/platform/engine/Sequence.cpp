/*
 * Builds a timeline of owned tweens and callbacks, then plays it by seeking each part. The
 * building methods go through Editable, and those adding a tween through Place, which takes the
 * tween from the manager and stretches the duration to cover it. Render turns a pass and fraction
 * into a timeline time, positions the parts, and then runs callbacks on forward passes.
 */
#include "platform/engine/Sequence.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/TweenManager.h"

Sequence::Sequence() : Tween(0.0, nullptr, nullptr) {}

Sequence& Sequence::Append(Tween& tween) {
    // After A (1 s) and B (2 s), lastStart is 1 and end is 3; joining C (4 s) starts it at 1 and
    // moves end to 5. Insert leaves lastStart alone.
    if (Place(end, tween)) {
        lastStart = parts.back().start;
    }
    return *this;
}

Sequence& Sequence::Join(Tween& tween) {
    Place(lastStart, tween);
    return *this;
}

Sequence& Sequence::Insert(double at, Tween& tween) {
    Place(std::max(0.0, at), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    if (Editable() && seconds > 0.0) {
        end += seconds;
        SetDuration(end);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (Editable() && callback) {
        callbacks.push_back({end, std::move(callback)});
    }
    return *this;
}

bool Sequence::Editable() const {
    if (HasBegun() || !IsActive()) {
        Log::Get().error("A sequence cannot be changed once it has begun or ended");
        return false;
    }
    return true;
}

bool Sequence::Place(double start, Tween& tween) {
    if (!Editable()) {
        return false;
    }
    // Walks up through the enclosing sequences, because adding one of them here would make a cycle
    // of ownership.
    for (const Tween* outer = this; outer != nullptr; outer = outer->parentSequence) {
        if (outer == &tween) {
            Log::Get().error("A sequence cannot contain itself");
            return false;
        }
    }
    if (tween.manager != manager || tween.parentSequence != nullptr || tween.begun || !tween.IsActive()) {
        Log::Get().error("Only a fresh tween of the same scene can be put in a sequence");
        return false;
    }
    // An endless tween has no finite total to add to the timeline.
    if (tween.loopCount < 0) {
        tween.loopCount = 1;
    }
    std::unique_ptr<Tween> owned = manager->Release(tween);
    if (!owned) {
        return false;
    }
    owned->parentSequence = this;
    end = std::max(end, start + owned->TotalDuration());
    SetDuration(end);
    parts.push_back({start, std::move(owned)});
    return true;
}

void Sequence::Render(std::int64_t pass, double fraction) {
    double time = Evaluate(ease(), fraction) * duration();
    bool forward = !IsReturnPass(pass);
    if (pass != lastPass) {
        lastPass = pass;
        // Starting below zero lets a callback at time 0 pass the comparison with lastTime.
        lastTime = forward ? -1.0 : duration() + 1.0;
    }
    for (auto& part : parts) {
        part.tween->Seek(time - part.start);
    }
    if (forward) {
        // By index: a callback may kill this sequence, but the list itself is fixed by now.
        for (std::size_t i = 0; i < callbacks.size(); ++i) {
            if (callbacks[i].at > lastTime && callbacks[i].at <= time + kPlayTimeTolerance) {
                auto run = callbacks[i].run;
                run();
            }
        }
    }
    lastTime = time;
}
