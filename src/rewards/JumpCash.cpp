/*
 * Plays a short rise and fade of an amount of cash, then destroys its own node. Awake records the
 * outline strength that the fade in Init scales, so the text must be wired before Awake.
 */
#include "rewards/JumpCash.h"

#include "economy/GameUtilities.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"

void JumpCash::Awake() {
    if (cashText != nullptr) {
        outlineAlpha = cashText->outlineColor.a;
    }
}

void JumpCash::Init(double cash) {
    Node& self = *node();
    TweenManager& tweens = TweenManager::For(self);
    tweens.KillTweensOf(&self);
    // On a repeated Init the earlier destroy task must go too, or it would remove the object in
    // the middle of the new animation.
    StopAllTasks();
    if (cashText != nullptr) {
        GameUtilities::String::ToText(*cashText, GameUtilities::Currencies::Convert(cash));
        Text* text = cashText;
        float outline = outlineAlpha;
        // The outline fades with the letters, so that no dark ghost of the amount stays behind.
        auto fade = [text, outline](float alpha) {
            text->color.a = alpha;
            text->outlineColor.a = alpha * outline;
        };
        fade(1.0f);
        // The two easings differ: halfway, at 0.5 s, the letters still have an alpha of 0.75,
        // while the rise has covered 75 of its 100 units.
        tweens.Float(1.0f, 0.0f, kAnimationLength, fade).SetEase(Ease::InQuad).SetTarget(&self);
    }
    tweens.Move(self, self.localPosition() + Vec2{0.0f, kRise}, kAnimationLength).SetEase(Ease::OutQuad);
    StartTask(DestroyAfterAnimation());
}

Task JumpCash::DestroyAfterAnimation() {
    co_await Wait(kAnimationLength + kLinger);
    node()->Destroy();
}

void JumpCash::RequiredFields(Wiring& wiring) const { wiring.Need("cashText", cashText); }
