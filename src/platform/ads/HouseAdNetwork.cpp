/*
 * Plays a clip inside the game as a rewarded video and decides whether it pays. Init takes the
 * key, OfferStage supplies the parent node and the view's template, IsRewardedVideoAvailable draws
 * whether a video is ready, and ShowRewardedVideo builds the view. The clip then passes its frame
 * times to AdvanceClip until the time is up, unless CloseClip or ClipGone comes first. All three
 * finish in End, which unlinks the clip and the network from each other before it raises the
 * events.
 */
#include "platform/ads/HouseAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ads/HouseAdClip.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/PlayTime.h"

namespace {

constexpr std::size_t kAppKeyLength = 8;
// What the host's events carry as the placement; the game does not read it.
constexpr const char* kPlacement = "DefaultRewardedVideo";

// A given seed makes the sequence of fill draws repeatable.
Random SeededRandom(std::optional<std::uint64_t> seed) { return seed ? Random(*seed) : Random(); }

}  // namespace

// Returns an empty text for usable settings. A length of 0 is refused, as AdvanceClip divides by
// it; fill rates of exactly 0 and 1 are allowed.
std::string HouseAdNetwork::Problem(const Settings& settings) {
    // NaN needs the isfinite test, because both comparisons after it are false for NaN and would
    // let it pass.
    if (!std::isfinite(settings.clipSeconds) || settings.clipSeconds <= 0.0 ||
        settings.clipSeconds > kLongestClipSeconds) {
        return "a clip lasts more than 0 and at most " + std::to_string(static_cast<int>(kLongestClipSeconds)) +
               " seconds";
    }
    if (!std::isfinite(settings.fillRate) || settings.fillRate < 0.0 || settings.fillRate > 1.0) {
        return "the fill rate is a share from 0 to 1";
    }
    return {};
}

bool HouseAdNetwork::IsAppKey(const std::string& key) {
    return key.size() == kAppKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

HouseAdNetwork::HouseAdNetwork(Settings settings, std::optional<std::uint64_t> seed)
    : clipSettings(settings), random(SeededRandom(seed)) {
    if (std::string problem = Problem(settings); !problem.empty()) {
        Log::Get().error("House ad network: {0} (clip {1} s, fill rate {2}); the defaults are used", problem,
                         settings.clipSeconds, settings.fillRate);
        // One bad value replaces the whole set, so a good fill rate is dropped along with a bad
        // clip length.
        clipSettings = Settings{};
    }
}

HouseAdNetwork::~HouseAdNetwork() {
    // A host that ends before its scenes: the clip must not call back into a freed network.
    if (HouseAdClip* shown = clip.Get()) {
        shown->network = nullptr;
    }
}

void HouseAdNetwork::SetClientSideCallbacks(bool enabled) {
    // There is no server of ours to confirm a reward to: the game is always told itself.
    if (!enabled) {
        Log::Get().warn("House ad network: rewards are only ever confirmed to the game itself");
    }
}

void HouseAdNetwork::RequestAdvertiserId() {
    Log::Get().debug("House ad network: a desktop has no advertiser id");
}

void HouseAdNetwork::ValidateIntegration() {
    Log::Get().info("House ad network: {0}, clips of {1:.1f} s, fill rate {2:.2f}, {3}",
                    started() ? "started with key " + appKey : std::string("not started"),
                    clipSettings.clipSeconds, clipSettings.fillRate,
                    stage.Get() != nullptr && video ? "a stage is offered" : "no stage is offered");
}

void HouseAdNetwork::Init(const std::string& key) {
    if (!IsAppKey(key)) {
        Log::Get().error("House ad network: the application key \"{0}\" is not {1} lower-case hexadecimal "
                         "digits; no video will be ready",
                         key, kAppKeyLength);
        // A bad key also takes back an earlier good one and a fill that was already drawn.
        appKey.clear();
        ready = false;
        return;
    }
    // Repeating Init with the same key adds no second line to the log.
    if (appKey != key) {
        Log::Get().info("House ad network: started with key {0}", key);
    }
    appKey = key;
}

// The strict comparison keeps a fill rate of 0 from ever giving a video, even on a draw of 0.
bool HouseAdNetwork::DrawFill() { return random.Value() < clipSettings.fillRate; }

bool HouseAdNetwork::IsRewardedVideoAvailable() {
    // The clip on screen counts: a request made meanwhile takes over its reward.
    if (showing()) {
        return true;
    }
    // Each call draws anew and replaces the last answer: at a fill rate of 0.5, a video that was
    // ready may be gone at the next call.
    ready = started() && DrawFill();
    return ready;
}

void HouseAdNetwork::ShowRewardedVideo() {
    if (showing()) {
        Log::Get().debug("House ad network: a clip is on screen already; it plays on");
        return;
    }
    // A fill found by the last query is used without a second draw, so an announced video is not
    // lost to chance; only without one is a draw made here. Clearing ready lets each fill serve
    // one request.
    bool found = ready || (started() && DrawFill());
    ready = false;
    HouseAdClip* shown = found ? BuildClip() : nullptr;
    if (shown == nullptr) {
        if (!found) {
            Log::Get().warn("House ad network: no video was ready to show");
        }
        // Closed is raised even though nothing was shown, so a caller that waits for the end is
        // not left waiting; no reward comes with it.
        onRewardedVideoClosed.Invoke();
        return;
    }
    remaining = clipSettings.clipSeconds;
    // The clip is linked both ways before the first countdown call, so a view that closes itself
    // from there already reaches CloseClip.
    shown->network = this;
    clip = shown;
    shown->showCountdown(remaining, 0.0);
}

HouseAdClip* HouseAdNetwork::BuildClip() {
    Node* parent = stage.Get();
    if (parent == nullptr || !video || parent->isDestroying()) {
        Log::Get().warn("House ad network: the scene offers no stage to show a video on");
        return nullptr;
    }
    Node* view = video.Instantiate(*parent);
    if (view == nullptr) {
        return nullptr;
    }
    view->SetAsLastSibling();
    auto* shown = view->GetComponent<HouseAdClip>();
    // The countdown is later called without a check, so a view that lacks it is refused here and
    // removed again.
    if (shown == nullptr || !shown->showCountdown) {
        Log::Get().error("House ad network: the video template built \"{0}\" without a wired HouseAdClip on it",
                         view->name());
        view->Destroy();
        return nullptr;
    }
    return shown;
}

void HouseAdNetwork::OnApplicationPause(bool isPaused) { paused = isPaused; }

// A new offer replaces the last one; a clip already on screen keeps its view and plays on.
void HouseAdNetwork::OfferStage(Node& offered, Template offeredVideo) {
    stage = &offered;
    video = std::move(offeredVideo);
}

void HouseAdNetwork::AdvanceClip(HouseAdClip& shown, double deltaTime) {
    // Written as a negation so that a NaN frame time is turned away too. While the app is paused
    // the countdown stands still.
    if (clip.Get() != &shown || paused || !(deltaTime > 0.0)) {
        return;
    }
    remaining -= deltaTime;
    // Summed frame times can leave a tiny rest above zero; the tolerance ends the clip anyway, and
    // setting the rest to 0 makes the last display exactly 0 seconds and a share of 1.
    bool watched = remaining <= kPlayTimeTolerance;
    if (watched) {
        remaining = 0.0;
    }
    // With 5 seconds left of a 20 second clip, the share played is 1 - 5 / 20 = 0.75.
    shown.showCountdown(remaining, std::clamp(1.0 - remaining / clipSettings.clipSeconds, 0.0, 1.0));
    if (watched) {
        End(shown, true);
    }
}

void HouseAdNetwork::CloseClip(HouseAdClip& shown) {
    // A clip that has ended already, or is not the one playing, is ignored, so closing twice
    // raises the events once.
    if (clip.Get() == &shown) {
        End(shown, false);
    }
}

// A scene that ends under the clip counts as leaving early: closed is raised, the reward is not.
void HouseAdNetwork::ClipGone(HouseAdClip& shown) {
    if (clip.Get() == &shown) {
        End(shown, false);
    }
}

void HouseAdNetwork::End(HouseAdClip& shown, bool earned) {
    // Let go first: a listener may ask for the next video, and this clip never pays again.
    shown.network = nullptr;
    clip = nullptr;
    remaining = 0.0;
    // When End is reached from the clip's own destruction, the view may be on its way out already
    // and is not destroyed again.
    if (Node* view = shown.node(); view != nullptr && !view->isDestroying()) {
        view->Destroy();
    }
    // The reward comes before closed, so a listener that settles things on closing already knows
    // of it.
    if (earned) {
        onRewardedVideoEarned.Invoke(kPlacement);
    }
    onRewardedVideoClosed.Invoke();
}
