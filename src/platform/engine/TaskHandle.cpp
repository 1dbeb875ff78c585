/*
 * Reaches the task through a weak reference, so once its state is gone Stop does nothing and
 * IsRunning returns false.
 */
#include "platform/engine/TaskHandle.h"

#include "platform/engine/TaskRunner.h"

void TaskHandle::Stop() {
    auto running = state.lock();
    if (running && !running->finished && running->runner != nullptr) {
        running->runner->Stop(*running);
    }
}

bool TaskHandle::IsRunning() const {
    auto running = state.lock();
    return running && !running->finished && !running->stopRequested;
}
