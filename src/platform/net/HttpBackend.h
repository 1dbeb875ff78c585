#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/backend/BackendOptions.h"

// The "http" backend: the protocol through libcurl to a quillfern-server at url
// ("http://host:port", optionally with a path prefix). The sign-in is stored in dataDir, one
// file per server, unless options names another file. nullptr with *error for an unusable url.
std::unique_ptr<Backend> MakeHttpBackend(const std::string& url, const std::string& dataDir,
                                         BackendOptions options, std::string* error);

// The server's base address for url without trailing "/"; false with *error for anything but a
// plain http(s) address (no user name, query or fragment). *host receives the host name.
bool HttpBaseUrl(const std::string& url, std::string* base, std::string* host, std::string* error);
