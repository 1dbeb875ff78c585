/*
 * Judges disk space from a live statvfs reading together with the time of the last write that
 * failed full.
 */
#include "server/core/DiskWatch.h"

#include <sys/statvfs.h>

#include <filesystem>

namespace qf::server {

DiskWatch::DiskWatch(const ServiceSettings& settings) : dir_(settings.dataDir), minFree_(settings.minFreeDiskBytes) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (settings.database.rfind(kSqlite, 0) == 0) {
        std::filesystem::path file(settings.database.substr(kSqlite.size()));
        dir_ = file.has_parent_path() ? file.parent_path().string() : ".";
    }
}

int64_t DiskWatch::FreeBytes() const {
    struct statvfs info {};
    if (statvfs(dir_.c_str(), &info) != 0) return -1;
    // f_bavail leaves out blocks reserved for root and is counted in units of f_frsize.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

bool DiskWatch::Short(int64_t now) const {
    if (now - failedAt_.load() < kFailureSeconds) return true;
    int64_t free = FreeBytes();
    // An unreadable directory (-1) does not count as short.
    return free >= 0 && free < minFree_;
}

}  // namespace qf::server
