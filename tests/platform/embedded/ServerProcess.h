#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A quillfern-server child process listening on a free loopback port for one test.
class ServerProcess {
public:
    // Starts program with args plus "--listen 127.0.0.1:0" and waits for its first line,
    // "listening on http://127.0.0.1:PORT". Its log goes to logFile. Check Url() or Error().
    ServerProcess(const std::string& program, std::vector<std::string> args, const std::string& logFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // "http://127.0.0.1:PORT", or empty when the server did not start.
    const std::string& Url() const { return url; }
    const std::string& Error() const { return error; }

private:
    pid_t pid = -1;
    int output = -1;  // kept open: the server must never write into a closed pipe
    std::string url;
    std::string error;
};

// Runs program with args to its end; its exit status, with its standard output in *output.
int RunProgram(const std::string& program, const std::vector<std::string>& args, std::string* output);
