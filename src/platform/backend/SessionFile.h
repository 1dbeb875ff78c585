#pragma once

#include <optional>
#include <string>

#include "platform/backend/AuthService.h"

// What a device remembers of its sign-in between runs.
struct StoredSession {
    std::optional<BackendUser> user;
    std::string refreshToken;  // a secret: never logged
    std::string pushToken;     // this device's push registration token
};

// The stored sign-in: one small JSON file in the data directory, readable by its owner only,
// replaced atomically so that a crash leaves the old or the new sign-in.
class SessionFile {
public:
    explicit SessionFile(std::string path);

    // The stored session; an empty one when the file is missing or unreadable (logged, without its content).
    StoredSession Load() const;
    // False with *error when the file could not be written; the old file then stays.
    bool Save(const StoredSession& session, std::string* error) const;

    const std::string& Path() const { return path; }

private:
    std::string path;
};
