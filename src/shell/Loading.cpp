#include "shell/Loading.h"

#include <string>

#include "economy/GameUtilities.h"
#include "economy/Rounding.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"
#include "shell/Tracking.h"

namespace {
// The part of the bar filled as the splash opens; the bar never shows less once loading runs.
constexpr float kFirstFill = 0.15f;
constexpr double kFirstFillSeconds = 0.2;
}  // namespace

void Loading::Start() {
    if (progressFill != nullptr) {
        scene()->tweens().Fill(*progressFill, kFirstFill, kFirstFillSeconds).SetTarget(progressFill->node());
    }
    Tracking::Instance().ScreenVisit("GreenSplash", "Splash");
}

Task Loading::StartLoading() {
    SceneManager* manager = scene()->manager();
    if (manager == nullptr) {
        Log::Get().error("The loading bar has no scene manager to load \"{0}\" with", kNextScene);
        co_return;
    }
    asyncOperation = manager->LoadSceneAsync(kNextScene);
    asyncOperation->allowSceneActivation = false;
    double timer = 0.0;
    // Summed frame times miss an exact total by rounding; the tolerance keeps 120 frames of
    // 1/60 s from taking a 121st to fill 2 seconds.
    while (timer + kPlayTimeTolerance < loadingTime) {
        double fraction = timer / loadingTime;
        if (progressText != nullptr) {
            GameUtilities::String::ToText(*progressText,
                                          std::to_string(static_cast<int>(RoundEven(fraction * 100.0))) + "%");
        }
        if (progressFill != nullptr && fraction >= kFirstFill) {
            scene()->tweens().KillTweensOf(progressFill->node());
            progressFill->fillAmount = static_cast<float>(fraction);
        }
        co_await NextFrame();
        timer += scene()->deltaTime();
    }
    asyncOperation->allowSceneActivation = true;
}

void Loading::RequiredFields(Wiring& wiring) const {
    wiring.Need("progressText", progressText).Need("progressFill", progressFill);
}
