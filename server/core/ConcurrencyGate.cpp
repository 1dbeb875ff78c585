/*
 * A counting semaphore: Enter hands out a movable Pass, and destroying or overwriting that Pass
 * returns its slot through Leave, so the gate must outlive its passes.
 */
#include "server/core/ConcurrencyGate.h"

namespace qf::server {

ConcurrencyGate::Pass& ConcurrencyGate::Pass::operator=(Pass&& other) noexcept {
    if (this != &other) {
        if (gate_) gate_->Leave();
        gate_ = other.gate_;
        other.gate_ = nullptr;
    }
    return *this;
}

ConcurrencyGate::Pass::~Pass() {
    if (gate_) gate_->Leave();
}

ConcurrencyGate::Pass ConcurrencyGate::Enter(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so a free slot is taken even with a zero wait.
    if (!free_.wait_for(lock, wait, [&] { return inUse_ < slots_; })) return Pass();
    ++inUse_;
    return Pass(this);
}

int ConcurrencyGate::InUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inUse_;
}

void ConcurrencyGate::Leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --inUse_;
    }
    free_.notify_one();
}

}  // namespace qf::server
