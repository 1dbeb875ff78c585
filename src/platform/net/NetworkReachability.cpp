/*
 * Judges from the list of network interfaces whether a connection is possible. HasConnection
 * caches its answer in mutable members without locking, so one instance belongs to one thread.
 */
#include "platform/net/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <chrono>

namespace {

constexpr double kRecheckSeconds = 1.0;

double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool HasUsableInterface(bool loopbackSuffices) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        int family = entry->ifa_addr->sa_family;
        // Some systems also list link-level entries, which exist without an IP address; counting
        // them would report a network too early.
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        if ((flags & IFF_LOOPBACK) && !loopbackSuffices) continue;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

NetworkReachability::NetworkReachability(bool loopbackSuffices) : loopbackSuffices(loopbackSuffices) {}

bool NetworkReachability::HasConnection() const {
    double now = MonotonicSeconds();
    // A negative checkedAt means never read. After a read at 10.0, a call at 10.9 reuses the
    // answer and one at 11.0 reads again.
    if (checkedAt < 0 || now - checkedAt >= kRecheckSeconds) {
        lastAnswer = HasUsableInterface(loopbackSuffices);
        checkedAt = now;
    }
    return lastAnswer;
}

bool NetworkReachability::IsLoopbackHost(const std::string& host) {
    // libcurl's URL parser returns an IPv6 host in brackets, so both spellings are accepted.
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    return host.rfind("127.", 0) == 0;
}
