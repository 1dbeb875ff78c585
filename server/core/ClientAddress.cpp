/*
 * Turns a peer address text into a counting key, trying IPv4, then IPv6, else keeping the text.
 */
#include "server/core/ClientAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace qf::server {

std::string ClientAddress::Key(const std::string& remoteAddress) {
    in_addr v4{};
    if (inet_pton(AF_INET, remoteAddress.c_str(), &v4) == 1) return remoteAddress;
    // A zone ("fe80::1%eth0") names the link, not the address.
    std::string text = remoteAddress.substr(0, remoteAddress.find('%'));
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return remoteAddress;
    char out[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return out;
    }
    std::memset(v6.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &v6, out, sizeof out);
    return std::string(out) + "/64";
}

}  // namespace qf::server
