/*
 * Starts child programs with their standard output on a pipe that the test reads. The constructor
 * reads up to the first line, which carries the address the server chose, and the destructor stops
 * the child and reaps it. RunProgram shares Spawn but reads to the end of the output and then
 * collects the exit status.
 */
#include "platform/embedded/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>

namespace {

// Starts program with its standard output on a pipe (read end in *readEnd) and its standard
// error on errorFile ("" keeps the test's); the child's pid, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& errorFile, int* readEnd) {
    // Everything the child needs is made before fork: between fork and exec only plain system calls are safe.
    std::vector<char*> argv;
    // execv takes non-const pointers but does not write through them. They borrow from program and
    // args, which must stay unchanged until the fork.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int log = errorFile.empty() ? -1 : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int pipeEnds[2];
    // Close-on-exec keeps these descriptors out of the new program; the copies dup2 makes do not
    // inherit the flag, so its standard streams stay open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    pid_t child = ::fork();
    // The child never returns from here: when execv fails it leaves with 127, through _exit so
    // that the test's copied stdio buffers are not flushed twice.
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The parent must give up its write end, or a read would never see the end of the output after
    // the child exits.
    if (log >= 0) ::close(log);
    ::close(pipeEnds[1]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    *readEnd = pipeEnds[0];
    return child;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, std::vector<std::string> args, const std::string& logFile) {
    args.push_back("--listen");
    // Port 0 lets the system pick a free port, which is why the address has to be read back.
    args.push_back("127.0.0.1:0");
    pid = Spawn(program, args, logFile, &output);
    if (pid < 0) {
        error = "cannot start " + program;
        return;
    }
    std::string line;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        pollfd ready{output, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, so the deadline is checked about
        // every 100 ms.
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    const std::string prefix = "listening on ";
    size_t end = line.find('\n');
    // Without the newline the line may be cut off in the middle of the port, so a right beginning
    // is not enough.
    if (line.rfind(prefix, 0) != 0 || end == std::string::npos) {
        std::ifstream log(logFile);
        std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        error = "the server did not report its address; it printed \"" + line + "\" and logged:\n" + logText;
        return;
    }
    // The prefix is 13 characters long, so a newline at position 34 gives the 21 characters from
    // 13 on.
    url = line.substr(prefix.size(), end - prefix.size());
}

ServerProcess::~ServerProcess() {
    // A pid of -1 must not reach kill, where it means every process the test may signal.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (output >= 0) ::close(output);
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, std::string* output) {
    int readEnd = -1;
    pid_t child = Spawn(program, args, "", &readEnd);
    if (child < 0) return -1;
    output->clear();
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) output->append(buffer, static_cast<size_t>(n));
    }
    ::close(readEnd);
    // Waiting comes after the pipe is drained: a child blocked on a full pipe would never exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, as one that could not be forked does; a program that
    // cannot be executed gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
