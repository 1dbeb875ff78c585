#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "server/core/ServiceSettings.h"

namespace qf::server {

// Watches the disk the server writes to (the SQLite file's directory, else the data directory): the
// free space it reports, and the last write that failed for want of space there or in PostgreSQL.
class DiskWatch {
public:
    // A failed write keeps the disk counted as short for this long.
    static constexpr int64_t kFailureSeconds = 60;

    explicit DiskWatch(const ServiceSettings& settings);

    // True when less than minFreeDiskBytes are free, or a write failed full in the last kFailureSeconds.
    bool Short(int64_t now) const;
    // Bytes free to the server, or -1 when the directory cannot be asked.
    int64_t FreeBytes() const;
    void WriteFailedFull(int64_t now) { failedAt_ = now; }

private:
    std::string dir_;
    int64_t minFree_;
    std::atomic<int64_t> failedAt_{INT64_MIN / 2};
};

}  // namespace qf::server
