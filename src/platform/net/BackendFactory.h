#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"

// The backend named on the command line: "embedded" (the server's core in-process, stored in
// dataDir), "off" (every call fails with "no network"), or the http(s) address of a
// quillfern-server. nullptr with *error when spec names none of these or the backend cannot open.
std::unique_ptr<Backend> MakeBackend(const std::string& spec, const std::string& dataDir, std::string* error);
