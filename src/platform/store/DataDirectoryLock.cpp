/*
 * Keeps a folder to one process with a lock on a file in it, and carries a line of text from a
 * later process to the holder. Acquire takes the lock and opens a Unix socket; the holder then
 * calls TakeMessages again and again, which accepts connections, reads them through Read without
 * blocking and answers. HandOver is the blocking other end: it connects, sends the line and waits
 * for the answer. The lock has to come before Listen, which removes whatever socket file it finds.
 */
#include "platform/store/DataDirectoryLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// Second starts that may be sending at once; more are turned away until one is done.
constexpr std::size_t kMaxSenders = 8;
// How long a second start keeps trying while the holder has the lock but is not listening yet.
constexpr auto kConnectPatience = std::chrono::seconds(2);
// With two seconds of patience this allows about 40 tries.
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
// The holder's answer once it has a whole message.
constexpr char kTaken[] = "ok";

// Reads errno as it stands, so nothing that may change it belongs between the failed call and this
// one.
std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// The socket's address; false when the path is too long for one.
bool SocketAddress(const std::filesystem::path& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    // The terminating zero needs room too, hence "greater or equal": of the 108 bytes Linux gives
    // sun_path, a path may use 107.
    if (path.native().size() >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.native().size() + 1);
    return true;
}

}  // namespace

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const std::filesystem::path& folder,
                                                              bool* heldElsewhere, std::string* error) {
    *heldElsewhere = false;
    std::unique_ptr<DataDirectoryLock> lock(new DataDirectoryLock());
    std::filesystem::path file = folder / kLockFileName;
    lock->lockFile = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock->lockFile < 0) {
        *error = Reason("cannot open " + file.string());
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. The kernel drops the lock when
    // its holder ends, even by a crash, so a lock file left on disk blocks nobody.
    if (::flock(lock->lockFile, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            *heldElsewhere = true;
        } else {
            *error = Reason("cannot lock " + file.string());
        }
        return nullptr;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first because a shorter number would leave the tail of a longer one: 99 written over
    // 12345 would be followed by a line with 45. A failure is just logged, as the lock does not
    // depend on the text.
    if (::ftruncate(lock->lockFile, 0) != 0 || ::pwrite(lock->lockFile, pid.data(), pid.size(), 0) < 0) {
        spdlog::warn("Could not write the process id into {0}: {1}", file.string(), std::strerror(errno));
    }
    std::string problem;
    // Not being able to listen does not give up the folder: the game runs on, and later starts
    // cannot reach it.
    if (!lock->Listen(folder, &problem)) {
        spdlog::warn("A second start on {0} cannot hand its link to this game: {1}", folder.string(), problem);
    }
    return lock;
}

bool DataDirectoryLock::Listen(const std::filesystem::path& folder, std::string* error) {
    std::filesystem::path path = folder / kSocketName;
    sockaddr_un address;
    if (!SocketAddress(path, &address)) {
        *error = "the path " + path.string() + " is too long for a socket";
        return false;
    }
    // Non-blocking, so that accept4 in TakeMessages returns at once when nobody is waiting.
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        *error = Reason("no socket");
        return false;
    }
    // A socket left by a game that ended without removing it; the lock says nobody uses it.
    ::unlink(path.c_str());
    // The order matters: bind creates the file that chmod narrows to the owner, and connections
    // are refused until listen, so none gets in under the wider mode.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(listener, static_cast<int>(kMaxSenders)) != 0) {
        *error = Reason("cannot listen at " + path.string());
        ::close(listener);
        // Marks the socket as gone, so that the destructor neither closes it again nor unlinks a
        // path that was never set.
        listener = -1;
        return false;
    }
    socketPath = path;
    return true;
}

DataDirectoryLock::~DataDirectoryLock() {
    // Senders cut off here get no answer, so their HandOver returns false.
    for (Sender& sender : senders) {
        ::close(sender.socket);
    }
    // The socket file goes while the lock is still held. Once the lock is released, a new holder
    // may have put its own socket at the same path, and unlinking would remove that one.
    if (listener >= 0) {
        ::close(listener);
        ::unlink(socketPath.c_str());
    }
    if (lockFile >= 0) {
        if (::ftruncate(lockFile, 0) != 0) {
            spdlog::debug("Could not clear the lock file: {0}", std::strerror(errno));
        }
        ::close(lockFile);
    }
}

std::vector<std::string> DataDirectoryLock::TakeMessages() {
    std::vector<std::string> messages;
    // Empties the queue of waiting connections; accept4 fails when none is left, which ends the
    // loop. Without a listener the loop is skipped and the result is empty.
    while (listener >= 0) {
        int socket = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            break;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        // The kernel supplies the peer's user id, so the sender has no say in it.
        if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            spdlog::warn("Ignoring a hand-over from a process of another user");
            ::close(socket);
        } else if (senders.size() >= kMaxSenders) {
            spdlog::warn("Ignoring a hand-over: {0} second starts are still sending", senders.size());
            ::close(socket);
        } else {
            senders.push_back({socket, {}});
        }
    }
    // Senders are read in the order they connected. Read has closed the socket of those it reports
    // as done, so dropping the entry is all that remains.
    std::erase_if(senders, [&](Sender& sender) { return Read(sender, messages); });
    return messages;
}

bool DataDirectoryLock::Read(Sender& sender, std::vector<std::string>& messages) {
    char buffer[1024];
    while (true) {
        ssize_t count = ::recv(sender.socket, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Nothing more for now: what has come so far stays in sender.received, and the next
            // TakeMessages carries on from there.
            return false;
        }
        if (count > 0) {
            sender.received.append(buffer, static_cast<std::size_t>(count));
            std::size_t end = sender.received.find('\n');
            // A message of exactly 8192 bytes may still lack its newline, so reading goes on at
            // that size; with 8193 bytes and no newline it is given up.
            if (end == std::string::npos && sender.received.size() <= kMaxMessageBytes) {
                continue;
            }
            if (end == std::string::npos || end > kMaxMessageBytes) {
                spdlog::warn("Ignoring a hand-over of more than {0} bytes", kMaxMessageBytes);
            } else {
                // Cuts off the newline and whatever follows it: a connection carries one message.
                sender.received.resize(end);
                messages.push_back(std::move(sender.received));
                ::send(sender.socket, kTaken, sizeof kTaken - 1, MSG_NOSIGNAL);
            }
        } else {
            // A count of 0 means the other side closed before its newline came; a negative one is
            // a socket error.
            spdlog::warn("A second start broke off its hand-over{0}", count < 0 ? Reason("") : std::string());
        }
        ::close(sender.socket);
        return true;
    }
}

bool DataDirectoryLock::HandOver(const std::filesystem::path& folder, const std::string& message,
                                 std::string* error) {
    // The newline ends a message on the wire, so one inside the text would cut it short at the
    // holder. The size limit is the one Read applies.
    if (message.find('\n') != std::string::npos || message.size() > kMaxMessageBytes) {
        *error = "a message of more than one line or " + std::to_string(kMaxMessageBytes) + " bytes cannot be handed over";
        return false;
    }
    std::filesystem::path path = folder / kSocketName;
    sockaddr_un address;
    if (!SocketAddress(path, &address)) {
        *error = "the path " + path.string() + " is too long for a socket";
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    int socket = -1;
    while (true) {
        // A new socket for each try, as one whose connect failed is not dependable for another.
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            *error = Reason("no socket");
            return false;
        }
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        // Saved because close may overwrite errno, and both the retry decision and the error text
        // need it.
        int failure = errno;
        ::close(socket);
        // No socket file yet, a file nobody listens on, or a full queue: each may pass while the
        // holder starts up or catches up. Other failures end the attempt at once.
        bool notYet = failure == ENOENT || failure == ECONNREFUSED || failure == EAGAIN;
        if (!notYet || std::chrono::steady_clock::now() - start > kConnectPatience) {
            *error = "nobody listens at " + path.string() + ": " + std::strerror(failure);
            return false;
        }
        std::this_thread::sleep_for(kConnectRetry);
    }
    std::string framed = message + '\n';
    for (std::size_t sent = 0; sent < framed.size();) {
        // A send may take just part of the text, so the loop goes on from sent. MSG_NOSIGNAL turns
        // a vanished holder into an error here instead of a signal that would end the process.
        ssize_t count = ::send(socket, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            *error = Reason("the hand-over broke off");
            ::close(socket);
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    std::string answer;
    // Counted from before the first connect: if connecting took 2 seconds, 3 are left for the
    // answer.
    auto deadline = start + std::chrono::duration<double>(kHandOverSeconds);
    while (answer.size() < sizeof kTaken - 1) {
        // Worked out anew on each pass, so interruptions and partial answers do not extend the
        // wait. Less than a whole millisecond left counts as over.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{socket, POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[sizeof kTaken];
        ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(socket);
    // A timeout, a closed connection and a different answer all end up here, as none of them
    // leaves exactly the expected text.
    if (answer != kTaken) {
        *error = "the running game did not take the message within " + std::to_string(static_cast<int>(kHandOverSeconds)) + " s";
        return false;
    }
    return true;
}

pid_t DataDirectoryLock::Holder(const std::filesystem::path& folder) {
    std::ifstream file(folder / kLockFileName);
    long pid = 0;
    // A missing file, an empty one, text that is no number and a number below 1 all give 0. The
    // lock itself is not tested.
    return file >> pid && pid > 0 ? static_cast<pid_t>(pid) : 0;
}
