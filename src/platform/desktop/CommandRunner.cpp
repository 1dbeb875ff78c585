/*
 * Starts a program, gathers what it writes through one pipe and turns the way it ended into a
 * shell-like status. The steps depend on their order: pipe, argument vector, spawn, a read loop
 * that runs until end of file, an error or the deadline, then the wait for the child. A return
 * before the program runs leaves exitCode at kNotStarted and puts the reason in output.
 */
#include "platform/desktop/CommandRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

// Closes a descriptor once, when the holder goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Close(); }
    void Close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
};

}  // namespace

CommandResult ProcessRunner::Run(const std::vector<std::string>& arguments) {
    CommandResult result;
    if (arguments.empty()) {
        result.output = "no program named";
        return result;
    }
    int ends[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program; the copies made by dup2
    // lose that flag and stay open as its output and error.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.output = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    Descriptor readEnd{ends[0]};
    Descriptor writeEnd{ends[1]};

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // The pointers borrow the caller's strings, which outlive the spawn; the cast is there
        // because the spawn call takes non-const pointers.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDERR_FILENO);
    pid_t child = 0;
    int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read loop would never see end of file.
    writeEnd.Close();
    // The spawn call returns its error number instead of setting errno.
    if (spawned != 0) {
        result.output = arguments[0] + ": " + std::strerror(spawned);
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimitSeconds);
    bool timedOut = false;
    char buffer[4096];
    while (true) {
        // Measured anew each round, so neither steady output nor an interrupted call extends the
        // limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{readEnd.fd, POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            // Zero from poll means the time ran out; a negative result is an error and ends the
            // reading without counting as a timeout.
            timedOut = ready == 0;
            break;
        }
        ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (timedOut) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    // Also needed after a kill: waiting collects the child, which would otherwise remain as a
    // zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested first, because a killed child would otherwise be reported as 128 + 9 = 137 instead of
    // 124.
    if (timedOut) {
        result.exitCode = CommandResult::kTimedOut;
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else {
        // Death by signal is 128 plus its number, so SIGTERM (15) gives 143.
        result.exitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    return result;
}
