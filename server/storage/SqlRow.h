#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qf::server {

// A parameter of, or a column read from, an SQL statement; monostate is NULL.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// One result row; PostgreSQL hands every column over as text, SQLite in its own type, so readers convert.
class SqlRow {
public:
    std::vector<SqlValue> values;

    // True when column i is NULL.
    bool IsNull(size_t i) const;
    // Column i as an integer (0 for NULL).
    int64_t Int(size_t i) const;
    // Column i as a double (0 for NULL).
    double Double(size_t i) const;
    // Column i as text ("" for NULL).
    std::string Text(size_t i) const;
};

}  // namespace qf::server
