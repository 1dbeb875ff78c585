#pragma once

#include "server/storage/SqlDatabase.h"

namespace qf::server {

// Creates the server's tables when they are missing; safe when several servers start at once.
class Schema {
public:
    // Brings db up to the current schema; throws SqlError on failure.
    static void Create(SqlDatabase& db);
};

}  // namespace qf::server
