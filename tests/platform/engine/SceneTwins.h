#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/engine/Scene.h"

// Drives two copies of one scene: one frame by frame, one passing over the frames its outlook calls
// idle; each has one node with a Log controller on which a test starts the same tasks.
template <class Log>
struct SceneTwins {
    Scene stepped{"Stepped"};
    Scene skipping{"Skipping"};
    Log* steppedLog = stepped.CreateNode("Journal")->template AddComponent<Log>();
    Log* skippingLog = skipping.CreateNode("Journal")->template AddComponent<Log>();
    // The frames the skipping copy ran rather than passed over.
    std::uint64_t framesRun = 0;

    void Run(std::uint64_t frames, double frameTime) {
        for (std::uint64_t i = 0; i < frames; ++i) {
            stepped.Frame(frameTime);
        }
        for (std::uint64_t left = frames; left > 0;) {
            std::uint64_t idle = std::min(skipping.Look(frameTime).idleFrames, left);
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
};
