/*
 * Exercises the lock that lets one holder at a time own a data folder, and the socket through
 * which a second start passes it a message. Both sides run in this one process: HandOverLater
 * sends from another thread while TakeWhile polls the holder on the test's thread. The tests cover
 * release and refusal, the limits on a message, senders that misbehave and a leftover file at the
 * socket's name.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/LogCapture.h"
#include "platform/store/DataDirectoryLock.h"
#include "platform/store/TempDirectory.h"

namespace {

// Reports a failure with the lock's own error but does not stop the test, and then returns null.
std::unique_ptr<DataDirectoryLock> Acquire(const std::filesystem::path& folder) {
    bool heldElsewhere = false;
    std::string error;
    auto lock = DataDirectoryLock::Acquire(folder, &heldElsewhere, &error);
    EXPECT_NE(lock, nullptr) << error;
    return lock;
}

// The holder's frames while a second start hands over: taken messages until `count` arrived or
// the hand-over ended.
std::vector<std::string> TakeWhile(DataDirectoryLock& lock, std::future<bool>& handOver, std::size_t count) {
    std::vector<std::string> taken;
    // The short wait paces the polling, and a hand-over that fails early ends the loop instead of
    // leaving it waiting for a message that will not come.
    while (taken.size() < count && handOver.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        for (std::string& message : lock.TakeMessages()) {
            taken.push_back(std::move(message));
        }
    }
    return taken;
}

std::future<bool> HandOverLater(const std::filesystem::path& folder, const std::string& message, std::string* error) {
    // The async policy is required: a deferred call would never become ready, and TakeWhile could
    // loop forever. The lambda copies folder and message but only the pointer to error, so that
    // string must outlive the future; the tests declare it first.
    return std::async(std::launch::async, [=] { return DataDirectoryLock::HandOver(folder, message, error); });
}

// A client that connects to the holder's socket and sends bytes of its own choosing.
int ConnectRaw(const std::filesystem::path& folder) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (folder / DataDirectoryLock::kSocketName).string();
    // The extra byte copies the terminating zero.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The caller owns the descriptor and has to close it.
    return socket;
}

TEST(DataDirectoryLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempDirectory folder;
    auto first = Acquire(folder.path());
    EXPECT_EQ(DataDirectoryLock::Holder(folder.path()), ::getpid());

    bool heldElsewhere = false;
    std::string error;
    // This attempt comes from the same process, so the lock must exclude a second holder there
    // too, not just other processes.
    EXPECT_EQ(DataDirectoryLock::Acquire(folder.path(), &heldElsewhere, &error), nullptr);
    EXPECT_TRUE(heldElsewhere);

    first.reset();
    EXPECT_EQ(DataDirectoryLock::Holder(folder.path()), 0);
    EXPECT_NE(Acquire(folder.path()), nullptr);
}

TEST(DataDirectoryLockTest, AFolderThatCannotHoldTheLockIsReported) {
    TempDirectory folder;
    // Starts as true, so that the check for false proves Acquire has written it.
    bool heldElsewhere = true;
    std::string error;
    EXPECT_EQ(DataDirectoryLock::Acquire(folder.path() / "missing", &heldElsewhere, &error), nullptr);
    EXPECT_FALSE(heldElsewhere);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(DataDirectoryLockTest, AHandedOverMessageReachesTheHolderWhole) {
    TempDirectory folder;
    auto lock = Acquire(folder.path());
    // An ordinary link, an empty message and one of exactly the permitted length. The empty one
    // must arrive as one empty entry, not as nothing.
    for (const std::string& message : {std::string("quillfern://open?ref=R8xQ&from=mail"), std::string(),
                                       std::string(DataDirectoryLock::kMaxMessageBytes, 'q')}) {
        SCOPED_TRACE(message.substr(0, 40));
        std::string error;
        std::future<bool> handOver = HandOverLater(folder.path(), message, &error);

        std::vector<std::string> taken = TakeWhile(*lock, handOver, 1);

        EXPECT_TRUE(handOver.get()) << error;
        EXPECT_EQ(taken, std::vector<std::string>{message});
    }
}

TEST(DataDirectoryLockTest, WhatCannotBeOneMessageIsRefusedBeforeSending) {
    TempDirectory folder;
    auto lock = Acquire(folder.path());
    // A line break inside the message, and a length one byte over the limit that the previous test
    // still accepts.
    for (const std::string& message :
         {std::string("quillfern://a\nquillfern://b"), std::string(DataDirectoryLock::kMaxMessageBytes + 1, 'q')}) {
        std::string error;
        EXPECT_FALSE(DataDirectoryLock::HandOver(folder.path(), message, &error));
        EXPECT_NE(error.find("cannot be handed over"), std::string::npos) << error;
    }
    EXPECT_TRUE(lock->TakeMessages().empty());
}

TEST(DataDirectoryLockTest, ASenderThatBreaksOffOrSendsTooMuchIsDroppedAndTheNextIsTaken) {
    TempDirectory folder;
    auto lock = Acquire(folder.path());
    LogCapture log;
    int brokenOff = ConnectRaw(folder.path());
    // Sends the 16 characters without a terminating zero, then closes, so the holder sees a
    // message that never ends properly.
    ASSERT_GT(::send(brokenOff, "quillfern://half", 16, 0), 0);
    ::close(brokenOff);
    // Stays open until the end of the test, so the holder has to drop this sender for the amount
    // it sent and not because it hung up.
    int tooMuch = ConnectRaw(folder.path());
    std::string flood(DataDirectoryLock::kMaxMessageBytes + 100, 'x');
    ASSERT_GT(::send(tooMuch, flood.data(), flood.size(), 0), 0);

    std::string error;
    std::future<bool> handOver = HandOverLater(folder.path(), "quillfern://whole", &error);
    std::vector<std::string> taken = TakeWhile(*lock, handOver, 1);

    EXPECT_TRUE(handOver.get()) << error;
    EXPECT_EQ(taken, std::vector<std::string>{"quillfern://whole"});
    EXPECT_TRUE(log.Contains("broke off"));
    EXPECT_TRUE(log.Contains("more than"));
    ::close(tooMuch);
}

TEST(DataDirectoryLockTest, ASocketLeftByAGameThatDiedIsReplaced) {
    TempDirectory folder;
    // A plain file already occupies the name, and binding a Unix socket to an existing path fails,
    // so the lock has to clear it first.
    std::ofstream(folder.path() / DataDirectoryLock::kSocketName) << "left over";
    auto lock = Acquire(folder.path());

    std::string error;
    std::future<bool> handOver = HandOverLater(folder.path(), "quillfern://again", &error);
    std::vector<std::string> taken = TakeWhile(*lock, handOver, 1);

    EXPECT_TRUE(handOver.get()) << error;
    EXPECT_EQ(taken, std::vector<std::string>{"quillfern://again"});
}

TEST(DataDirectoryLockTest, AHandOverWithNobodyListeningFails) {
    // Nobody acquires the lock here, so the folder holds no socket to connect to.
    TempDirectory folder;
    std::string error;
    EXPECT_FALSE(DataDirectoryLock::HandOver(folder.path(), "quillfern://open", &error));
    EXPECT_NE(error.find("nobody listens"), std::string::npos) << error;
}

}  // namespace
