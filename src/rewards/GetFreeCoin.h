#pragma once

#include <optional>
#include <string>

#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Backend;
class Clock;
struct Configuration;
struct FreeCoinData;

// The free honey-crystal offer: one free claim per calendar day and a few claims for rewarded
// videos, after which a cool-down runs. Whether a new day has begun, and whether the cool-down is
// over, is decided by the time service's clock, never by the device's.
class GetFreeCoin : public Singleton<GetFreeCoin> {
public:
    // Wired by the scene builder. Without a backend no time check is made and the saved state stands.
    const Configuration* config = nullptr;
    const Clock* clock = nullptr;
    Backend* backend = nullptr;

    // Unix seconds last received from the time service; empty until a check has succeeded.
    std::optional<double> currentTime;

    void Start() override;
    void OnApplicationPause(bool paused) override;

    // Asks the time service again; a check still waiting for its answer is dropped.
    void CheckTime();
    bool isChecking() const { return check.IsRunning(); }

    // Today's free claim; does nothing once it is taken.
    void GetFreeCash();
    // A claim for a rewarded video, through the online gate; nothing is paid at the limit.
    void WatchAdsFreeCash();

    // The save's record of the offer, read through the hub each time.
    FreeCoinData& freeCoinData() const;
    // Video claims left in this period.
    int videoClaimsLeft() const;
    // Seconds by the device clock until a check may lift the video limit; 0 below the limit.
    int secondsUntilVideos() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task TimeCheck();
    // What a received moment changes: a new day reopens the free claim, a passed cool-down the videos.
    void ApplyTime(double unixTime, bool claimedMeanwhile);
    void PayVideoClaim();
    void Grant();

    TaskHandle check;
};
