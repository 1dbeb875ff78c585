/*
 * Restarts a short scale tween on its node at each enable, from 0.85 up to 1, passing it slightly
 * before settling.
 */
#include "content/PopupEntrance.h"

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TweenManager.h"

namespace {
constexpr float kPopFrom = 0.85f;
constexpr double kPopSeconds = 0.22;
}  // namespace

void PopupEntrance::OnEnable() {
    Scene* owner = scene();
    if (owner == nullptr) {
        return;
    }
    node()->SetLocalScale(kPopFrom);
    // A tween left from an earlier showing would otherwise fight the new one over the scale.
    owner->tweens().KillTweensOf(node());
    owner->tweens().Scale(*node(), 1.0f, kPopSeconds).SetEase(Ease::OutBack).SetTarget(node());
}
