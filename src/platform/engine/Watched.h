#pragma once

#include <cstdint>

// The revision every Watched value moves when it changes: what was read from Watched values
// still holds while it stands.
class WatchedRevision {
public:
    static std::uint64_t Now() { return revision; }

private:
    template <class T>
    friend class Watched;
    static inline std::uint64_t revision = 0;
};

// A value that tells when it changes, for a wait that would otherwise ask about it on every frame
// (WaitFramesUnlessWatched): assigning a different value moves WatchedRevision.
template <class T>
class Watched {
public:
    Watched() = default;
    Watched(T value) : current(value) {}
    Watched& operator=(T value) {
        if (!(value == current)) {
            current = value;
            ++WatchedRevision::revision;
        }
        return *this;
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    const T& value() const { return current; }
    operator const T&() const { return current; }

private:
    T current{};
};
