/*
 * Runs the server binary as a child of the test, either to its end or in the background until a
 * signal stops it. Both ways fork through one helper that puts the child's stdout on a pipe. The
 * background way reads that pipe just far enough to learn the port.
 */
#include "server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace qf::server::test {
namespace {

// The result points into binary and args, so both must outlive its use.
std::vector<char*> Argv(const std::string& binary, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts binary with stdout on a pipe; answers the pid and the read end.
pid_t Spawn(const std::vector<std::string>& args, int* readEnd) {
    int fds[2];
    // Close-on-exec drops both pipe ends in the new program, while the dup2 copy on stdout stays
    // open.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::string binary = ServerProcess::Binary();
    auto argv = Argv(binary, args);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, reading to end of file would never finish.
    close(fds[1]);
    *readEnd = fds[0];
    return pid;
}

}  // namespace

std::string ServerProcess::Binary() {
    const char* dir = std::getenv("QF_BINARY_DIR");
    return std::string(dir ? dir : QF_BINARY_DIR) + "/server/quillfern-server";
}

int ServerProcess::RunToEnd(const std::vector<std::string>& args, std::string* out) {
    int fd = -1;
    pid_t pid = Spawn(args, &fd);
    if (pid < 0) return -1;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    int fd = -1;
    pid_ = Spawn(all, &fd);
    if (pid_ < 0) return;
    std::string line;
    // The first line names the address; a sanitised debug build may need a while to get there.
    pollfd wait{fd, POLLIN, 0};
    // The line may come in pieces; the 30 seconds apply to each wait.
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) StopWith(SIGKILL);
}

int ServerProcess::StopWith(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Cleared so that the destructor does not signal a pid already reaped, which may belong to
    // another process by then.
    pid_ = -1;
    return status;
}

}  // namespace qf::server::test
