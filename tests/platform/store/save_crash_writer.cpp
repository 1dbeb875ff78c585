// Saves a growing record through DataManager onto the SQLite store in the folder given as its only
// argument, over and over, and writes the number of each save to standard output once it is stored.
// A test kills it at random moments and checks what the store holds.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "economy/SaveFixtures.h"
#include "platform/engine/Clock.h"
#include "platform/store/SaveCrashRecord.h"
#include "platform/store/SqlitePreferenceStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string error;
    auto store = SqlitePreferenceStore::Open(std::filesystem::path(argv[1]) / SqlitePreferenceStore::kFileName, &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Configuration configuration = SaveTestConfiguration();
    ManualClock clock;
    SaveScene game(configuration, *store, clock);
    DataManager& manager = *game.manager;
    if (!manager.backupKey().empty()) {
        std::fprintf(stderr, "the stored save could not be read\n");
        return 1;
    }
    for (int n = manager.database.diamond + 1;; ++n) {
        FillSaveCrashRecord(manager.database, n);
        if (!manager.SaveDatabase()) {
            return 1;
        }
        // One write per line, so a kill never leaves half a number behind as if it were stored.
        std::string line = std::to_string(n) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
    }
}
