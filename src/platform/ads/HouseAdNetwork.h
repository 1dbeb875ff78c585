#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Random.h"
#include "platform/engine/Template.h"
#include "platform/engine/WeakRef.h"

class HouseAdClip;
class Node;

// How the house network plays, from the host's settings.
struct HouseAdSettings {
    // Seconds of play a clip lasts before it pays.
    double clipSeconds = 5.0;
    // The share of asks that find a video ready, from 0 (never) to 1 (always).
    double fillRate = 1.0;
};

// The studio's own rewarded video, for a desktop with no outside network: a full-screen clip that
// the playing scene's template builds over everything on its stage and that counts down in play
// time. Watched to the end it pays; closed early, or gone with its scene, it does not. The host
// owns the network for the whole run; each build of the playing scene offers a new stage.
class HouseAdNetwork : public AdNetwork {
public:
    using Settings = HouseAdSettings;
    // The longest clip the settings take: a longer one is a slip of the finger.
    static constexpr double kLongestClipSeconds = 600.0;

    // Empty when the settings are usable; otherwise what is wrong with them.
    static std::string Problem(const Settings& settings);
    // Eight lower-case hexadecimal digits: the form of a build's application key.
    static bool IsAppKey(const std::string& key);

    // Settings that are not usable are logged and replaced by the defaults. Without a seed the
    // fill draws follow the system's random source.
    explicit HouseAdNetwork(Settings settings = {}, std::optional<std::uint64_t> seed = std::nullopt);
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    void SetClientSideCallbacks(bool enabled) override;
    void RequestAdvertiserId() override;
    void ValidateIntegration() override;
    void Init(const std::string& appKey) override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;
    void OnApplicationPause(bool paused) override;
    void OfferStage(Node& stage, Template video) override;

    const Settings& settings() const { return clipSettings; }
    // Init took a well-formed key.
    bool started() const { return !appKey.empty(); }
    bool showing() const { return clip.Get() != nullptr; }
    // Of the clip on screen; 0 with none.
    double secondsLeft() const { return showing() ? remaining : 0.0; }

private:
    friend class HouseAdClip;

    // The clip's frames, its close and its end with the scene.
    void AdvanceClip(HouseAdClip& shown, double deltaTime);
    void CloseClip(HouseAdClip& shown);
    void ClipGone(HouseAdClip& shown);
    // Builds the clip on the stage; nullptr (logged) when the scene offers none that works.
    HouseAdClip* BuildClip();
    // Takes the clip off the screen and raises the events, the reward first when earned.
    void End(HouseAdClip& shown, bool earned);
    // One uniform draw against the fill rate.
    bool DrawFill();

    Settings clipSettings;
    Random random;
    std::string appKey;
    bool paused = false;
    // The last ask found a video ready, which the next show plays.
    bool ready = false;
    WeakRef<Node> stage;
    Template video;
    WeakRef<HouseAdClip> clip;
    double remaining = 0.0;
};
