#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qf::server::bench {

// A quillfern-server process on a free loopback port: the one built beside this benchmark, or the one in
// $QF_BINARY_DIR/server when that is set (to measure another build, such as an older version).
class ServerChild {
public:
    explicit ServerChild(const std::vector<std::string>& args);
    ~ServerChild();
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    // 0 when the server did not start.
    int Port() const { return port_; }
    // Resident memory of the process now, in MiB.
    double RssMiB() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace qf::server::bench
