#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend/BackendTransport.h"

typedef void CURLM;
typedef void CURL;

// An HTTP client on libcurl's multi interface, driven by Poll from the main loop: no threads of
// our own, a time-out on every request, redirects never followed (the caller sees them).
// A request's target is a full http:// or https:// address; other schemes are refused.
class HttpClient {
public:
    // Answers larger than this are cut off with an error.
    static constexpr size_t kMaxAnswerBytes = 16u << 20;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts request; done runs during a later Poll, never inside Start.
    void Start(WireRequest request, BackendTransport::Completion done);
    // Moves every transfer on as far as it can without waiting, then runs the completions of the finished ones.
    void Poll();
    // Transfers started and not yet completed.
    size_t InFlight() const { return transfers.size() + refused.size(); }

private:
    struct Transfer;

    void Refuse(BackendTransport::Completion done, std::string error);

    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::vector<std::pair<BackendTransport::Completion, WireResponse>> refused;
};
