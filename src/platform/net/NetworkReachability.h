#pragma once

#include <string>

// The device's own report of a usable network: some interface that is up and running with an
// address. No request is made. A backend on this machine needs nothing but loopback.
class NetworkReachability {
public:
    explicit NetworkReachability(bool loopbackSuffices);

    bool HasConnection() const;

    // Whether host names this machine ("localhost", 127.0.0.0/8, ::1).
    static bool IsLoopbackHost(const std::string& host);

private:
    bool loopbackSuffices;
    // The interface list is read at most once a second: the game asks every frame.
    mutable double checkedAt = -1;
    mutable bool lastAnswer = false;
};
