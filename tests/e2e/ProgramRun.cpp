/*
 * Runs child programs with their output sent to a log file, and gives tests a small loopback HTTP
 * client and a scratch folder. Both ways of running a program go through Spawn: ProgramRun::Start
 * blocks until the child ends and then reads the log, while RunningProgram keeps the child's id
 * and can read the log while the child still writes it. A positive child there means a process not
 * yet waited for. Whichever method collects its exit sets child to -1, so that no later call
 * signals an id the system may have given to another process.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Starts program with its output in logFile; the child's id, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& logFile) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into words, so words must be complete before this loop and outlive the
    // posix_spawn call. The null pointer added last marks the end of the list.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added: the log becomes standard output, then
    // standard error becomes a duplicate of it. Sharing one file offset, the two do not overwrite
    // each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

int WaitForExit(pid_t child) {
    int status = 0;
    // A signal can interrupt the wait while the child still runs; the wait is then taken up again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and is reported as shells do it: SIGKILL, 9,
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadLog(const std::filesystem::path& logFile) {
    std::ifstream log(logFile);
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
}

}  // namespace

ProgramRun ProgramRun::Start(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& logFile) {
    ProgramRun run;
    pid_t child = Spawn(program, arguments, logFile);
    if (child < 0) {
        // exitCode stays at -1, which no program that ran can give, so a failed start stands out.
        run.output = "could not start " + program;
        return run;
    }
    run.exitCode = WaitForExit(child);
    run.output = ReadLog(logFile);
    return run;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::filesystem::path& logFile)
    : child(Spawn(program, arguments, logFile)), logFile(logFile) {}

RunningProgram::~RunningProgram() {
    if (child > 0) {
        kill(child, SIGKILL);
        Reap();
    }
}

std::string RunningProgram::Output() const { return ReadLog(logFile); }

bool RunningProgram::WaitForOutput(const std::string& text, double patienceSeconds) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(patienceSeconds);
    while (child > 0 && std::chrono::steady_clock::now() < giveUp) {
        if (Output().find(text) != std::string::npos) {
            return true;
        }
        int status = 0;
        // A successful wait uses up the child's exit status, so it has to be stored here; Stop
        // later returns it without signalling anything.
        if (waitpid(child, &status, WNOHANG) == child) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            child = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look, for text written between the previous search and the child's end or the
    // deadline.
    return Output().find(text) != std::string::npos;
}

int RunningProgram::Stop() {
    if (child > 0) {
        kill(child, SIGTERM);
        Reap();
    }
    return exitCode;
}

int RunningProgram::Reap() {
    exitCode = WaitForExit(child);
    child = -1;
    return exitCode;
}

int FreeLoopbackPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0, which lets the system choose one at bind; getsockname then reads the
    // choice back.
    socklen_t size = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

std::string LoopbackRequest(int port, const std::string& method, const std::string& path, const std::string& body,
                            const std::string& token) {
    int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" makes the server end the stream after its answer, which is what ends
        // the reading loop below.
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
        request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(connection, request.data(), request.size(), 0);
        char buffer[4096];
        for (ssize_t got; (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(connection);
    return answer;
}

void ScratchFolderTest::SetUp() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->name()) + "_" + std::to_string(::getpid());
    // A parameterised test's name holds a '/'.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    folder = std::filesystem::temp_directory_path() / (prefix + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void ScratchFolderTest::TearDown() {
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}
