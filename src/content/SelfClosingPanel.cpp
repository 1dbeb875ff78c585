/*
 * Ties a panel's pop and countdown to its active state: enabling the node starts both, while a tap
 * or the end of the countdown deactivates it, and disabling stops whatever is still running.
 */
#include "content/SelfClosingPanel.h"

#include "platform/engine/Button.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/TweenManager.h"

namespace {
constexpr float kPopFrom = 0.6f;
constexpr double kPopSeconds = 0.25;
}  // namespace

void SelfClosingPanel::Awake() {
    if (Button* button = node()->GetComponent<Button>()) {
        button->onClick.Subscribe(*this, [this] { node()->SetActive(false); });
    }
}

void SelfClosingPanel::OnEnable() {
    // A countdown left from an earlier showing would close the panel too soon, so it goes before a
    // new one starts.
    StopAllTasks();
    node()->SetLocalScale(kPopFrom);
    scene()->tweens().KillTweensOf(node());
    // The tween is tagged with the node so that KillTweensOf finds it later.
    scene()->tweens().Scale(*node(), 1.0f, kPopSeconds).SetEase(Ease::OutBack).SetTarget(node());
    StartTask(CloseLater());
}

void SelfClosingPanel::OnDisable() {
    StopAllTasks();
    // The scene can be missing here, and then there are no tweens to reach.
    if (Scene* owner = scene()) {
        owner->tweens().KillTweensOf(node());
    }
}

Task SelfClosingPanel::CloseLater() {
    co_await Wait(showSeconds);
    node()->SetActive(false);
}
