/*
 * Turns a position on a tween's own timeline into a pass and a fraction for Render. Seek does the
 * work: it waits out the delay, calls Begin the first time, renders, and runs OnComplete on
 * reaching the end. Kill with complete goes through the same Seek before it sets the flag that
 * makes later seeks do nothing.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Node.h"
#include "platform/engine/PlayTime.h"

Tween::Tween(double duration, Node* target, const Object* link)
    : length(std::isfinite(duration) && duration > 0.0 ? duration : 0.0), targetNode(target) {
    if (link != nullptr) {
        linkObject = WeakRef<Object>(const_cast<Object*>(link));
        linked = true;
    }
}

Tween& Tween::SetEase(Ease ease) {
    easing = ease;
    return *this;
}

Tween& Tween::SetDelay(double seconds) {
    startDelay = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    loopCount = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType = type;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(Node* node) {
    targetNode = node;
    // A link given at construction stays, so a fade keeps following its image rather than the new
    // node.
    if (!linked && node != nullptr) {
        linkObject = WeakRef<Object>(node);
        linked = true;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (killed) {
        return;
    }
    if (complete && !completed) {
        // An endless tween has no end to jump to: with -1 loops TotalDuration would subtract a
        // pass, so one pass is played instead.
        if (loopCount < 0) {
            loopCount = 1;
        }
        Seek(TotalDuration());
    }
    killed = true;
}

bool Tween::IsActive() const {
    if (killed) {
        return false;
    }
    // A finished part still counts as active while its sequence is, since the sequence may run
    // back over it.
    if (parentSequence != nullptr) {
        return parentSequence->IsActive();
    }
    return !completed;
}

void Tween::Seek(double position) {
    if (killed) {
        return;
    }
    if (LinkLost()) {
        killed = true;
        return;
    }
    if (position + kPlayTimeTolerance < startDelay) {
        // Only a sequence running backwards comes back before the start.
        if (begun) {
            Render(0, 0.0);
        }
        completed = false;
        return;
    }
    double t = std::max(0.0, position - startDelay);
    if (!begun) {
        begun = true;
        Begin();
    }
    // The last pass is rendered at its exact edge, not at a computed fraction. With two yoyo loops
    // the last pass is number 1, a return pass, so the tween ends on its start value.
    if (loopCount > 0 && t + kPlayTimeTolerance >= length * loopCount) {
        std::int64_t last = loopCount - 1;
        Render(last, IsReturnPass(last) ? 0.0 : 1.0);
        if (!completed) {
            completed = true;
            if (onComplete) {
                // A copy: the callback may replace or clear OnComplete, or kill this tween.
                auto callback = onComplete;
                callback();
            }
        }
        return;
    }
    // Coming back from the end clears the flag, so reaching the end again runs OnComplete again.
    completed = false;
    // Endless loops of zero length come here, and dividing by the length would give no usable
    // pass.
    if (length <= 0.0) {
        Render(0, 1.0);
        return;
    }
    // With length 2 and t 2.5, passes is 1.25: pass 1 at fraction 0.25, which a yoyo shows as
    // 0.75.
    double passes = t / length;
    auto pass = static_cast<std::int64_t>(std::floor(passes));
    double fraction = passes - static_cast<double>(pass);
    Render(pass, IsReturnPass(pass) ? 1.0 - fraction : fraction);
}
