/*
 * Kills a process in the middle of its saving and checks that the SQLite store still holds one
 * whole save. A child process stores numbered saves and reports them as lines on a pipe. Each
 * round waits for a first line, sleeps for a random few milliseconds, sends SIGKILL, then opens
 * the store and compares its record with one rebuilt from the number found in it. The rounds share
 * one folder, so a later writer starts on the store that the previous kill left behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "economy/SaveFixtures.h"
#include "platform/engine/Clock.h"
#include "platform/store/SaveCrashRecord.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/store/TempDirectory.h"

namespace {

const char* const kWriter = QF_BINARY_DIR "/tests/helpers/qf_save_crash_writer";

// The crash writer as a child process with its standard output on a pipe.
class WriterProcess {
public:
    explicit WriterProcess(const std::filesystem::path& folder) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        // The child turns the write end into its standard output and becomes the writer; it exits
        // with 127 if the program cannot be started.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(kWriter, kWriter, folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent keeps just the read end. With its own copy of the write end still open, read
        // would never see the end of the output and the loop in Kill would block.
        out_ = fds[0];
    }
    ~WriterProcess() {
        // Kill sets pid_ to -1, so a writer the test has already killed is not signalled again.
        // The check also matters because kill with a pid of -1 addresses every process the user
        // may signal.
        if (pid_ > 0) {
            Kill();
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // Reads output until a whole line has come, the pipe closes or the time runs out; true on a line.
    bool WaitForLine(std::chrono::seconds patience) {
        auto end = std::chrono::steady_clock::now() + patience;
        while (output_.find('\n') == std::string::npos) {
            // The time left is worked out anew on each pass, so output that arrives in pieces does
            // not extend the wait.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd ready{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0 || !ReadSome()) {
                return false;
            }
        }
        return true;
    }

    // Kills the writer, collects what it wrote and returns its wait status.
    int Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // Lines written before the kill stay in the pipe and are collected here, or LastReported
        // would lag behind the store. This comes after waitpid: the writer's end is closed by
        // then, so the reading comes to an end.
        while (ReadSome()) {
        }
        return status;
    }

    // The number of the last save the writer reported stored; 0 when none.
    int LastReported() const {
        std::size_t end = output_.rfind('\n');
        if (end == std::string::npos) {
            return 0;
        }
        // Text after the last newline is a line cut off by the kill and is ignored. For
        // "12\n13\n1" end is 5, the newline before it is at 2, and the number is the two
        // characters from 3 on, 13. A first line has no newline before it and starts at 0.
        std::size_t start = output_.rfind('\n', end - 1);
        start = start == std::string::npos || end == 0 ? 0 : start + 1;
        return std::stoi(output_.substr(start, end - start));
    }

private:
    bool ReadSome() {
        char buffer[4096];
        ssize_t got = ::read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

TEST(SaveCrashTest, KilledMidSaveTheStoreHoldsTheLastReportedSaveOrTheOneAfterWhole) {
    ASSERT_TRUE(std::filesystem::exists(kWriter)) << kWriter << " is missing: build qf_save_crash_writer";
    const Configuration configuration = SaveTestConfiguration();
    const std::string stamp = GameUtilities::DateTime::Now(ManualClock());
    TempDirectory folder;
    unsigned seed = std::random_device()();
    // Seed and round appear in a failure message, so the same delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMilliseconds(2, 100);

    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriterProcess writer(folder.path());
        ASSERT_TRUE(writer.WaitForLine(std::chrono::seconds(30))) << "the writer stored nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds(random)));
        int status = writer.Kill();
        // A writer that had ended before the signal would show an exit status instead, and the
        // round would have tested no crash.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
        int reported = writer.LastReported();

        std::string error;
        auto store = SqlitePreferenceStore::Open(folder.path() / SqlitePreferenceStore::kFileName, &error);
        ASSERT_NE(store, nullptr) << error;
        std::optional<Database> stored = DatabaseJson::FromText(store->GetString(configuration.general.dataName), &error);
        ASSERT_TRUE(stored.has_value()) << error;
        int n = stored->diamond;
        // The kill can fall between storing a save and reporting it. With 41 reported, 41 or 42
        // may be stored; 40 would be a lost save.
        ASSERT_TRUE(n == reported || n == reported + 1) << "stored save " << n << ", last reported " << reported;
        Database expected(configuration, stamp);
        FillSaveCrashRecord(expected, n);
        // A matching number does not show that the other fields belong to the same save, so the
        // whole record is compared.
        ASSERT_EQ(*stored, expected) << "save " << n << " is not whole";
    }
}

}  // namespace
