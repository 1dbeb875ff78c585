#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/backend/BackendOptions.h"

// File of the embedded backend's database inside the player's data directory.
inline constexpr const char* kEmbeddedDatabaseFile = "backend.sqlite";
// File of the stored sign-in with the embedded backend, unless BackendOptions names another.
inline constexpr const char* kEmbeddedSessionFile = "backend-session-embedded.json";

// The "embedded" backend: the server's core in-process on a SQLite file in dataDir (created
// owner-only when missing), with its signing secret beside it. nullptr with *error when it cannot open.
std::unique_ptr<Backend> MakeEmbeddedBackend(const std::string& dataDir, BackendOptions options, std::string* error);
