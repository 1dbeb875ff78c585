/*
 * Checks the life of a refresh token from sign-in through replacement to its end. Each case signs
 * in, exchanges tokens through the helpers of the fixture and moves the backend's clock to just
 * before, onto or just past a time limit. The helpers keep no state, so a test must hold on to the
 * newest token itself.
 */
#include "server/TestBackend.h"
#include "server/core/AuthApi.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// Refresh tokens: replaced at every use, ended when a replaced one comes back (a stolen copy), expired
// when unused for long, and ended by signing out.
class SessionTest : public BackendTest {
protected:
    // Answers whatever the server says, for cases that expect a refusal; Next is for exchanges
    // that must succeed.
    Answer Refresh(const std::string& token) {
        return backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", token}});
    }
    std::string Next(const std::string& token) {
        Answer answer = Refresh(token);
        EXPECT_EQ(answer.status, 200) << answer.raw.body;
        return answer.json.value("refreshToken", "");
    }
    // A sign-in of one game account, as each of the player's devices makes it.
    Answer SignInWithGameAccount() {
        json account = {{"name", "fern.keeper"}, {"password", "correct horse"}};
        // For the second device the name is already taken. The answer is ignored, since the
        // account exists either way.
        backend->Call("POST", "/v1/games/accounts", account);
        // The sign-in code is exchanged for a credential, and that for a session: two calls give
        // the same uid but separate refresh tokens.
        std::string code = backend->Call("POST", "/v1/games/signin", account).json["serverAuthCode"];
        std::string credential = backend->Call("POST", "/v1/games/exchange", json{{"serverAuthCode", code}}).json["credential"];
        return backend->Call("POST", "/v1/auth/credential", json{{"provider", "games"}, {"credential", credential}});
    }
};

TEST_P(SessionTest, AReplacedTokenThatComesBackEndsItsSignInOnly) {
    Answer phone = SignInWithGameAccount(), tablet = SignInWithGameAccount();
    ASSERT_EQ(phone.json["uid"], tablet.json["uid"]);
    std::string stolen = phone.json["refreshToken"];
    std::string current = Next(stolen);
    EXPECT_NE(current, stolen);
    current = Next(current);
    // One second past the grace time the old token counts as reused. Within it, the same request
    // would pass as a retry.
    backend->now += AuthApi::kRetryGraceSeconds + 1;
    Answer reused = Refresh(stolen);
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(Refresh(current).status, 401) << "the player's own current token ends with the stolen copy";
    EXPECT_FALSE(Next(tablet.json["refreshToken"]).empty()) << "the other device's sign-in goes on";
}

TEST_P(SessionTest, ARetryWhoseAnswerWasLostGetsAFreshToken) {
    Player p = backend->SignIn();
    std::string lost = Next(p.refreshToken);
    // Exactly at the grace time the old token is still accepted, which fixes the boundary together
    // with the test above.
    backend->now += AuthApi::kRetryGraceSeconds;
    std::string retried = Next(p.refreshToken);
    EXPECT_NE(retried, lost);
    EXPECT_EQ(Refresh(lost).status, 401) << "the token whose answer was lost is retired";
    EXPECT_FALSE(Next(retried).empty()) << "the retry's token carries on";
}

TEST_P(SessionTest, ARefreshTokenUnusedForLongExpires) {
    Player p = backend->SignIn();
    int64_t idle = backend->settings.refreshIdleSeconds;
    backend->now += idle - 1;
    std::string kept = Next(p.refreshToken);
    // Each use restarts the idle time: by now almost twice the limit has passed since the sign-in,
    // yet the token is valid.
    backend->now += idle - 1;
    kept = Next(kept);
    // The limit itself is already too long; one second less was accepted twice above.
    backend->now += idle;
    Answer expired = Refresh(kept);
    EXPECT_EQ(expired.status, 401);
    EXPECT_NE(expired.json["error"]["message"].get<std::string>().find("expired"), std::string::npos);
}

TEST_P(SessionTest, SigningOutEndsTheSignIn) {
    Player p = backend->SignIn();
    std::string token = Next(p.refreshToken);
    Answer out = backend->Call("POST", "/v1/auth/signout", json{{"refreshToken", token}});
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.json, json::object());
    EXPECT_EQ(Refresh(token).status, 401);
    EXPECT_EQ(backend->Call("POST", "/v1/auth/signout", json{{"refreshToken", token}}).status, 200) << "again: nothing to end";
    // A token that is not a string is a malformed request, unlike an ended one, which is answered
    // with 200.
    EXPECT_EQ(backend->Call("POST", "/v1/auth/signout", json{{"refreshToken", 12}}).status, 400);
}

QF_STORAGE_SUITE(SessionTest);

}  // namespace
}  // namespace qf::server::test
