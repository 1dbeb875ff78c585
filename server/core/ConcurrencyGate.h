#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qf::server {

// Bounds how many pieces of costly work (a password hash of 64 MiB, a large analytics batch) run at
// once in this process; the others wait a little for a slot and are then turned away.
class ConcurrencyGate {
public:
    explicit ConcurrencyGate(int slots) : slots_(slots < 1 ? 1 : slots) {}

    // A held slot, given back when the pass ends; an empty pass holds none.
    class Pass {
    public:
        Pass() = default;
        explicit Pass(ConcurrencyGate* gate) : gate_(gate) {}
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass& operator=(Pass&& other) noexcept;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();

        explicit operator bool() const { return gate_ != nullptr; }

    private:
        ConcurrencyGate* gate_ = nullptr;
    };

    // Takes a slot, waiting at most wait for one to come free.
    Pass Enter(std::chrono::milliseconds wait);
    int Slots() const { return slots_; }
    int InUse() const;

private:
    void Leave();

    const int slots_;
    int inUse_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable free_;
};

}  // namespace qf::server
