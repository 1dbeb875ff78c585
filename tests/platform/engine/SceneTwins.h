#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/engine/Scene.h"

// Drives two copies of one scene: one frame by frame, one passing over the frames its outlook calls
// idle; each has one node with a Log controller on which a test starts the same tasks. With
// mostFramesWithoutLook set, the second looks as a headless run does: after a look that finds
// nothing to pass over, it runs 1, 2, 4 ... up to that many frames before it looks again.
template <class Log>
struct SceneTwins {
    Scene stepped{"Stepped"};
    Scene skipping{"Skipping"};
    Log* steppedLog = stepped.CreateNode("Journal")->template AddComponent<Log>();
    Log* skippingLog = skipping.CreateNode("Journal")->template AddComponent<Log>();
    // The frames the skipping copy ran rather than passed over.
    std::uint64_t framesRun = 0;
    std::uint64_t mostFramesWithoutLook = 0;

    void Run(std::uint64_t frames, double frameTime) {
        for (std::uint64_t i = 0; i < frames; ++i) {
            stepped.Frame(frameTime);
        }
        for (std::uint64_t left = frames; left > 0;) {
            std::uint64_t idle = 0;
            if (unlooked > 0) {
                --unlooked;
            } else if ((idle = std::min(skipping.Look(frameTime).idleFrames, left)) == 0 && mostFramesWithoutLook > 0) {
                unlooked = backoff;
                backoff = std::min(backoff * 2, mostFramesWithoutLook);
            } else {
                backoff = 1;
            }
            if (idle > 0) {
                skipping.Skip(idle, frameTime);
                left -= idle;
                continue;
            }
            skipping.Frame(frameTime);
            ++framesRun;
            --left;
        }
    }

private:
    std::uint64_t unlooked = 0;
    std::uint64_t backoff = 1;
};
