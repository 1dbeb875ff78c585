#pragma once

#include <stdexcept>
#include <string>

namespace qf::server {

// A database failure inside the storage layer; Service turns it into a 5xx answer.
class SqlError : public std::runtime_error {
public:
    // transient: the database was busy or reachable only later, so the caller may report 503.
    // diskFull: a write found no room on the database's disk.
    SqlError(const std::string& message, bool transient, bool diskFull = false)
        : std::runtime_error(message), transient(transient), diskFull(diskFull) {}

    bool transient;
    bool diskFull;
};

}  // namespace qf::server
