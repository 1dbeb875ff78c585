#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qf::server::test {

// A quillfern-server process started from the build tree, listening on a free loopback port.
class ServerProcess {
public:
    // Path of the built binary.
    static std::string Binary();
    // Runs the binary with args to its end; answers its exit code and puts its stdout in *out.
    static int RunToEnd(const std::vector<std::string>& args, std::string* out);

    // Starts the server with --listen 127.0.0.1:0 plus args; Port() is 0 when it failed to start.
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();

    int Port() const { return port_; }
    // Sends signal and waits for the process; answers its exit status as waitpid reports it.
    int StopWith(int signal);

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace qf::server::test
