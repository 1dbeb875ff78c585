#pragma once

#include <string>

namespace qf::server {

// The address a caller is counted under by the rate limits and quotas: an IPv4 address as it is, an
// IPv6 address by its /64 (one subscriber gets a whole /64 and can pick any address in it), an IPv4
// address mapped into IPv6 as the IPv4 address; anything that is no address ("embedded") as given.
class ClientAddress {
public:
    static std::string Key(const std::string& remoteAddress);
};

}  // namespace qf::server
