#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The data folder held by the one game that runs on it, so that two games never write one save.
// A second start on the same folder does not get it; it hands its message (the link it was
// opened with) to the holder over a socket in the folder, and the holder reads it between frames.
class DataDirectoryLock {
public:
    // The file the lock is taken on; it holds the holder's process id for people to read.
    static constexpr const char* kLockFileName = "quillfern.lock";
    // Where the holder listens for second starts.
    static constexpr const char* kSocketName = "quillfern.socket";
    // The longest message a second start may hand over.
    static constexpr std::size_t kMaxMessageBytes = 8192;
    // How long a second start waits for the holder to take its message.
    static constexpr double kHandOverSeconds = 5.0;

    // Takes the folder's lock and listens for second starts. nullptr when that fails: with
    // *heldElsewhere set when another process holds the folder, else with *error.
    static std::unique_ptr<DataDirectoryLock> Acquire(const std::filesystem::path& folder, bool* heldElsewhere,
                                                      std::string* error);
    // Hands message to the process that holds folder and waits until it has taken it; false with
    // *error when nobody listens or the holder does not answer in time.
    static bool HandOver(const std::filesystem::path& folder, const std::string& message, std::string* error);
    // The process id written in the folder's lock file; 0 when it names none.
    static pid_t Holder(const std::filesystem::path& folder);

    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // The messages second starts finished handing over since the last call, oldest first; never
    // waits. A message that grows past kMaxMessageBytes, or comes from another user, is dropped.
    std::vector<std::string> TakeMessages();

private:
    // A second start that is still sending.
    struct Sender {
        int socket = -1;
        std::string received;
    };

    DataDirectoryLock() = default;
    bool Listen(const std::filesystem::path& folder, std::string* error);
    // Reads what the sender has sent so far; true when it is done (finished or dropped).
    bool Read(Sender& sender, std::vector<std::string>& messages);

    int lockFile = -1;
    int listener = -1;
    std::filesystem::path socketPath;
    std::vector<Sender> senders;
};
