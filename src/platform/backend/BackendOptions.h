#pragma once

#include <functional>
#include <string>

// Settings of a protocol provider. The defaults suit the game; tests shorten the intervals.
struct BackendOptions {
    // Time-out of a request that names none.
    double requestTimeoutSeconds = 15;
    // Seconds between two asks for queued push messages.
    double pushPollSeconds = 60;
    // Seconds an analytics event may wait before its batch is sent.
    double analyticsFlushSeconds = 10;
    // Address of the server as players see it, for the game's web page ("http://host:port").
    std::string publicBaseUrl;
    // Target of the reachability probe: a path on the server, or a full http(s) address.
    std::string probeTarget = "/probe";
    // File of the stored sign-in; empty keeps the sign-in in memory only.
    std::string sessionFile;
    // Monotonic seconds; the steady clock when empty.
    std::function<double()> clock;
};
