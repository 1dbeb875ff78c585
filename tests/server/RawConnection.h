#pragma once

#include <string>

namespace qf::server::test {

// A bare TCP connection to a server on loopback, for requests no HTTP library would send and for
// watching when the server closes.
class RawConnection {
public:
    // Connects to port from the loopback address source (the kernel's choice when empty); Open() tells.
    explicit RawConnection(int port, const std::string& source = "");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Open() const { return fd_ >= 0; }
    // Sends text whole; false when the connection is gone.
    bool Send(const std::string& text);
    // Reads one answer (head and a Content-Length body); its status, 0 when none came within waitSeconds.
    int ReadAnswer(std::string* answer = nullptr, int waitSeconds = 30);
    // Waits up to waitMs for the server to close; true when it did. Bytes that arrive are dropped.
    bool ClosedByServer(int waitMs);
    // True when nothing says the server closed: no end of stream and no reset so far.
    bool StillOpen();

    // Raises this process's limit of open files to what the system allows; answers the new limit.
    static long RaiseFileLimit();

private:
    int fd_ = -1;
    std::string pending_;
};

}  // namespace qf::server::test
