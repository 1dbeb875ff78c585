/*
 * Admits connections against a total and a per-address cap and passes their requests to the worker
 * pool. An admitted connection holds a place in both counts until Release; a refused one holds
 * none.
 */
#include "server/http/ConnectionHub.h"

#include "server/core/Reply.h"
#include "server/core/Service.h"

namespace qf::server {

namespace {

// How long a client turned away for its number of connections is asked to wait.
constexpr int64_t kConnectionRetrySeconds = 10;

}  // namespace

ConnectionHub::ConnectionHub(const HttpSettings& settings, Service& service)
    : settings(settings),
      service(service),
      pool(settings.workers, settings.queuedRequests),
      addresses(settings.maxConnectionsPerAddress) {}

boost::asio::awaitable<Response> ConnectionHub::Handle(const Request& request) {
    auto answer = co_await pool.Run([this, &request] { return service.Handle(request); });
    if (answer) co_return std::move(*answer);
    co_return Busy();
}

Response ConnectionHub::Busy() {
    Response busy = Reply::Error(503, "the server is busy; try again");
    busy.headers["retry-after"] = "1";
    return busy;
}

bool ConnectionHub::TryAnswerHere() {
    if (settings.ioThreads < 2 || pool.Pending() != 0) return false;
    // The exchange returns the old value, so of several threads arriving together just one finds
    // false and may answer.
    return !answeringHere_.exchange(true);
}

void ConnectionHub::DoneAnsweringHere() { answeringHere_ = false; }

std::optional<Response> ConnectionHub::Admit(const std::string& addressKey) {
    // Counting before comparing keeps two arrivals from sharing the last place: with a cap of 100
    // and 99 open, one sees 99 and enters, the other sees 100 and backs out.
    if (open_.fetch_add(1) >= settings.maxConnections) {
        --open_;
        Response full = Reply::Error(503, "the server holds as many connections as it can; try again");
        full.headers["retry-after"] = std::to_string(kConnectionRetrySeconds);
        return full;
    }
    if (!addresses.TryAdd(addressKey)) {
        // The address was not counted, so only the total is undone.
        --open_;
        return Reply::RateLimited(kConnectionRetrySeconds, "too many connections from this address");
    }
    return std::nullopt;
}

void ConnectionHub::Release(const std::string& addressKey) {
    addresses.Remove(addressKey);
    --open_;
}

}  // namespace qf::server
