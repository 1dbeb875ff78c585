/*
 * Keeps the sign-in as a JSON object on disk. Load tolerates missing or odd fields and falls back
 * to a signed-out session, while Save writes a temporary file beside the target and renames it
 * into place. The push token is stored apart from the user, so it survives a session without a
 * sign-in.
 */
#include "platform/backend/SessionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// One write may take fewer bytes than offered: of 100 bytes it may take 60, and the loop then
// offers the other 40. An interrupted call is repeated.
bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// The pointer refers into object, so it is valid only while that JSON value lives unchanged.
const std::string* StringField(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

}  // namespace

SessionFile::SessionFile(std::string path) : path(std::move(path)) {}

StoredSession SessionFile::Load() const {
    StoredSession session;
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link; that is logged like
    // other failures. A missing file is normal before the first save and stays silent.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) spdlog::warn("Stored sign-in at {} cannot be opened: {}", path, std::strerror(errno));
        return session;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);

    // With exceptions off, bad text gives a discarded value, which is not an object, so an empty
    // or cut-off file ends in the warning below.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        spdlog::warn("Stored sign-in at {} is not readable; starting signed out", path);
        return session;
    }
    if (const std::string* token = StringField(json, "pushToken")) session.pushToken = *token;
    const std::string* uid = StringField(json, "uid");
    const std::string* refreshToken = StringField(json, "refreshToken");
    // A uid without a refresh token, or the reverse, counts as signed out; the push token read
    // above is kept.
    if (uid && refreshToken && !uid->empty() && !refreshToken->empty()) {
        BackendUser user;
        user.uid = *uid;
        if (const std::string* name = StringField(json, "displayName")) user.displayName = *name;
        auto anonymous = json.find("anonymous");
        user.anonymous = anonymous != json.end() && anonymous->is_boolean() && anonymous->get<bool>();
        session.user = user;
        session.refreshToken = *refreshToken;
    }
    return session;
}

bool SessionFile::Save(const StoredSession& session, std::string* error) const {
    nlohmann::json json = nlohmann::json::object();
    if (!session.pushToken.empty()) json["pushToken"] = session.pushToken;
    if (session.user && !session.refreshToken.empty()) {
        json["uid"] = session.user->uid;
        json["displayName"] = session.user->displayName;
        json["anonymous"] = session.user->anonymous;
        json["refreshToken"] = session.refreshToken;
    }
    std::filesystem::path target(path);
    std::error_code ignored;
    // Only a directory created here gets owner-only rights. Errors are ignored because the open
    // below fails if the directory is still missing.
    if (target.has_parent_path() && !std::filesystem::exists(target.parent_path(), ignored)) {
        std::filesystem::create_directories(target.parent_path(), ignored);
        std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ignored);
    }

    // The temporary file is created owner-only, so the token is never readable by others, not even briefly.
    std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL insists on a new file, which is why a leftover from an interrupted save is unlinked
    // first.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = SystemError("cannot create " + temporary);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    bool written = WriteAll(fd, json.dump()) && ::fsync(fd) == 0;
    // Closing and other calls may change errno, so the cause of the failure is saved for the
    // message.
    int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        *error = SystemError("cannot write " + temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    // The temporary file shares the target's directory, so the rename replaces the old file in one
    // step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = SystemError("cannot replace " + path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
