#pragma once

namespace qf::server {

// Which SQL flavour a database speaks, for the few statements that differ.
enum class SqlDialect { Sqlite, Postgres };

}  // namespace qf::server
