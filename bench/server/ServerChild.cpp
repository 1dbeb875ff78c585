/*
 * Runs the server as a child process and learns its port from the first line it prints. The
 * constructor forks, then reads the child's output through a pipe until that line is whole; the
 * destructor kills the child and reaps it.
 */
#include "bench/server/ServerChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace qf::server::bench {

ServerChild::ServerChild(const std::vector<std::string>& args) {
    const char* dir = std::getenv("QF_BINARY_DIR");
    std::string binary = std::string(dir ? dir : QF_BINARY_DIR) + "/server/quillfern-server";
    std::vector<std::string> all = {binary, "--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // Both ends close at exec; the copy that dup2 puts on standard output does not inherit the
    // flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's write end closed, a child that dies ends the read at once instead of after
    // 30 seconds.
    close(fds[1]);
    std::string line;
    pollfd wait{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
        char buffer[256];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
}

ServerChild::~ServerChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

double ServerChild::RssMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
    }
    return 0;
}

}  // namespace qf::server::bench
