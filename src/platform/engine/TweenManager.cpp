/*
 * Creates tweens for positions, scales, alphas, fills and plain floats, keeps them in one list and
 * advances them by play time. Step adds the frame's time to each tween, seeks it there, and then
 * drops the finished and killed ones. To pass over frames, a caller asks IdleFrames how many may
 * go by and gives Skip no more than that. Killing only sets a flag, so a killed tween's memory is
 * held until a Step compacts the list.
 */
#include "platform/engine/TweenManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/engine/FrameCounter.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"

TweenManager::~TweenManager() = default;

template <class T>
T& TweenManager::Add(std::unique_ptr<T> tween) {
    // The reference outlives the move below and later growth of the list, because the vector moves
    // pointers and not the tweens.
    T& added = *tween;
    added.manager = this;
    added.createdIn = FrameCounter::Current();
    tweens.push_back(std::move(tween));
    return added;
}

// The lambdas hold a raw node pointer. The node is passed as the link too, and Seek checks the
// link before it begins or renders, so they are not called once the node is gone.
Tween& TweenManager::Move(Node& node, Vec2 to, double duration) {
    Node* n = &node;
    return Add(std::make_unique<PropertyTween<Vec2>>(
        duration, n, n, to, [n] { return n->localPosition(); }, [n](Vec2 v) { n->SetLocalPosition(v); }));
}

Tween& TweenManager::Scale(Node& node, Vec2 to, double duration) {
    Node* n = &node;
    return Add(std::make_unique<PropertyTween<Vec2>>(
        duration, n, n, to, [n] { return n->localScale(); }, [n](Vec2 v) { n->SetLocalScale(v); }));
}

Tween& TweenManager::Scale(Node& node, float to, double duration) {
    return Scale(node, Vec2{to, to}, duration);
}

// The node is the target, for KillTweensOf, but the image is the link: the tween stops when the
// image goes, even if its node stays.
Tween& TweenManager::Fade(Image& image, float alpha, double duration) {
    Image* i = &image;
    return Add(std::make_unique<PropertyTween<float>>(
        duration, i->node(), i, alpha, [i] { return i->color.a; }, [i](float a) { i->color.a = a; }));
}

Tween& TweenManager::Fade(Text& text, float alpha, double duration) {
    Text* t = &text;
    return Add(std::make_unique<PropertyTween<float>>(
        duration, t->node(), t, alpha, [t] { return t->color.a; }, [t](float a) { t->color.a = a; }));
}

Tween& TweenManager::Fill(Image& image, float amount, double duration) {
    Image* i = &image;
    return Add(std::make_unique<PropertyTween<float>>(
        duration, i->node(), i, amount, [i] { return i->fillAmount; }, [i](float f) { i->fillAmount = f; }));
}

Tween& TweenManager::Float(float from, float to, double duration, std::function<void(float)> write) {
    // Calling an empty std::function throws; with a write that does nothing the tween still keeps
    // time and completes.
    if (!write) {
        write = [](float) {};
    }
    return Add(std::make_unique<PropertyTween<float>>(
        duration, nullptr, nullptr, to, [from] { return from; }, std::move(write)));
}

Sequence& TweenManager::CreateSequence() {
    return Add(std::make_unique<Sequence>());
}

int TweenManager::KillTweensOf(const Node* node, bool complete) {
    // A Float tween without SetTarget has a null target, so a null node would match it.
    if (node == nullptr) {
        return 0;
    }
    int killed = 0;
    // By index: a completing tween's callback may make new tweens.
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        if (Tween* tween = tweens[i].get(); tween != nullptr && tween->IsActive()) {
            killed += KillMatching(*tween, node, complete);
        }
    }
    return killed;
}

std::size_t TweenManager::activeCount() const {
    return static_cast<std::size_t>(std::count_if(tweens.begin(), tweens.end(), [](const auto& tween) {
        return tween && tween->IsActive();
    }));
}

void TweenManager::Step(std::uint64_t frame, double deltaTime) {
    stepping = true;
    // By index and up to the current size, as a callback may add tweens and make the vector
    // reallocate.
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        Tween* tween = tweens[i].get();
        // A tween made in frame 10 is passed over by Step(10) and first advances in Step(11).
        if (tween == nullptr || tween->createdIn >= frame || tween->killed || tween->completed) {
            continue;
        }
        tween->elapsed += deltaTime;
        tween->Seek(tween->elapsed);
    }
    stepping = false;
    // Compacting waits until the loop is over, so indexes hold and a tween is not freed while its
    // own callback runs.
    tweens.erase(std::remove_if(tweens.begin(), tweens.end(),
                                [](const auto& tween) { return !tween || tween->killed || tween->completed; }),
                 tweens.end());
}

std::uint64_t TweenManager::IdleFrames(double deltaTime) const {
    std::uint64_t idle = std::numeric_limits<std::uint64_t>::max();
    for (const auto& owned : tweens) {
        const Tween* tween = owned.get();
        if (tween == nullptr || tween->killed || tween->completed) {
            continue;
        }
        // A callback runs in the frame its tween ends on, which is counted below and then runs.
        if (dynamic_cast<const Sequence*>(tween) != nullptr || tween->LinkLost() || !(deltaTime > 0.0)) {
            return 0;
        }
        // It never ends by itself, so it sets no limit; if no other tween does, the maximum is
        // returned.
        if (tween->loopCount < 0) {
            continue;
        }
        // The frames until it ends, its time summed as Step sums it.
        const double end = tween->length * tween->loopCount;
        double elapsed = tween->elapsed;
        std::uint64_t frames = 0;
        do {
            elapsed += deltaTime;
            ++frames;
        } while (!(std::max(0.0, elapsed - tween->startDelay) + kPlayTimeTolerance >= end) && frames < idle);
        // The ending frame itself is left for Step. A lone tween of length 1 at 0.25 a frame ends
        // on frame 4, which gives 3 idle frames.
        idle = std::min(idle, frames - 1);
    }
    return idle;
}

void TweenManager::Skip(std::uint64_t frames, double deltaTime) {
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        Tween* tween = tweens[i].get();
        if (tween == nullptr || tween->killed || tween->completed) {
            continue;
        }
        // Added one frame at a time, since a single multiplication could round differently and
        // move the end to another frame than Step and IdleFrames reach.
        for (std::uint64_t f = 0; f < frames; ++f) {
            tween->elapsed += deltaTime;
        }
        // One seek stands for all the skipped frames, so values in between are not written.
        tween->Seek(tween->elapsed);
    }
}

TweenManager& TweenManager::For(Node& node) {
    if (Scene* scene = node.scene()) {
        return scene->tweens();
    }
    // Static, so that the returned reference stays valid after the call; callers share this one
    // manager.
    static TweenManager detached;
    Log::Get().error("Node \"{0}\" is in no scene; its tween will not run", node.name());
    return detached;
}

// Hands ownership to the caller, or gives null when the tween is not in this manager's own list.
std::unique_ptr<Tween> TweenManager::Release(Tween& tween) {
    auto at = std::find_if(tweens.begin(), tweens.end(), [&](const auto& owned) { return owned.get() == &tween; });
    if (at == tweens.end()) {
        return nullptr;
    }
    // The slot stays empty until the next compaction, so that a running Step keeps its place.
    std::unique_ptr<Tween> released = std::move(*at);
    if (!stepping) {
        tweens.erase(at);
    }
    return released;
}

int TweenManager::KillMatching(Tween& tween, const Node* node, bool complete) {
    if (tween.killed) {
        return 0;
    }
    // A match on a sequence kills it as a whole and counts as one, without looking at its parts.
    if (tween.target() == node) {
        tween.Kill(complete);
        return 1;
    }
    int killed = 0;
    // Only matching parts are killed here; the sequence around them goes on. Nested sequences are
    // searched the same way.
    if (auto* sequence = dynamic_cast<Sequence*>(&tween)) {
        for (auto& part : sequence->parts) {
            killed += KillMatching(*part.tween, node, complete);
        }
    }
    return killed;
}
