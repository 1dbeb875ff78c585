#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qf::server::fuzz {

// One fuzz input read as a short session of the game's requests. The text is a list of steps split by
// lines "%%". A step is "WHO METHOD TARGET", then header lines "name: value" up to an empty line, then
// the body; WHO is a player 0, 1 or 2, "t" for the last ID token any answer carried, or "-" for none.
// Two steps stand for no request: "tick SECONDS" moves the clock on, and "maintain" runs housekeeping.
// In targets, header values and bodies "@0", "@1", "@2" stand for the players' uids, and "@t", "@r",
// "@s", "@k", "@l", "@e" for the last ID token, refresh token, server code, credential, short-link code
// and version tag that any answer carried, so that a session can use what the server handed out.
struct FuzzStep {
    enum class Kind { Request, Tick, Maintain };
    Kind kind = Kind::Request;
    std::string who;
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body;
    long seconds = 0;
};

class FuzzSession {
public:
    // Longest session taken from one input.
    static constexpr size_t kMaxSteps = 24;

    static std::vector<FuzzStep> Parse(std::string_view input);
};

// What answers handed out during one run of a session, for the "@" names of later steps.
class FuzzMemory {
public:
    // Remembers the tokens and codes of a JSON answer body.
    void Learn(const std::string& body);
    // text with every "@" name replaced.
    std::string Expand(const std::string& text, const std::vector<std::string>& uids) const;
    const std::string& LastIdToken() const { return values_[0]; }

private:
    // idToken, refreshToken, serverAuthCode, credential, short-link code, etag.
    std::string values_[6];
};

}  // namespace qf::server::fuzz
