#include "platform/engine/FrameCounter.h"

namespace {
// Per thread, so that a scene stepped on a worker thread (e.g. a simulator) keeps its own numbering.
thread_local std::uint64_t frameNumber = 0;
}  // namespace

std::uint64_t FrameCounter::Current() {
    return frameNumber;
}

std::uint64_t FrameCounter::BeginFrame() {
    return ++frameNumber;
}

void FrameCounter::Skip(std::uint64_t frames) {
    frameNumber += frames;
}
