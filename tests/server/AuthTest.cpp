/*
 * Drives sign-in through the backend's calls and checks what each token, code and credential is
 * still good for afterwards. A game account takes three steps: signing in gives a code, the
 * exchange turns the code into a credential, and the credential opens an account on the backend.
 * Lifetimes are tested by adding seconds to backend->now, so nothing waits for real time. Most
 * tests check the refusals beside the success, down to the status code. The last test stands apart
 * from the suite and covers where the signing secret comes from.
 */
#include <sys/stat.h>

#include <filesystem>

#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

class AuthTest : public BackendTest {
protected:
    // Creates a game account and walks it through sign-in and code exchange to a credential.
    std::string CredentialFor(const std::string& name, const std::string& password) {
        // The answer is ignored because asking again for a taken name gets 409, while the sign-in
        // below works either way. That lets a test call this twice for one name and get a new
        // credential each time.
        backend->Call("POST", "/v1/games/accounts", json{{"name", name}, {"password", password}});
        Answer signin = backend->Call("POST", "/v1/games/signin", json{{"name", name}, {"password", password}});
        EXPECT_EQ(signin.status, 200) << signin.raw.body;
        Answer exchange =
            backend->Call("POST", "/v1/games/exchange", json{{"serverAuthCode", signin.json["serverAuthCode"]}});
        EXPECT_EQ(exchange.status, 200) << exchange.raw.body;
        // An answer object without the field gives an empty string here instead of an exception.
        return exchange.json.value("credential", "");
    }

    // Last step of the chain. The answer goes back unchecked because callers also expect refusals,
    // as when a credential is used twice.
    Answer SignInWith(const std::string& credential) {
        return backend->Call("POST", "/v1/auth/credential", json{{"provider", "games"}, {"credential", credential}});
    }
};

TEST_P(AuthTest, AnonymousSignInGivesANewAccountWithTokens) {
    Answer first = backend->Call("POST", "/v1/auth/anonymous", std::string("{}"));
    Answer second = backend->Call("POST", "/v1/auth/anonymous", std::string("{}"));
    ASSERT_EQ(first.status, 200);
    std::string uid = first.json["uid"];
    EXPECT_EQ(uid.size(), 28u);
    // std::isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    EXPECT_TRUE(std::all_of(uid.begin(), uid.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
    EXPECT_NE(uid, second.json["uid"]);
    EXPECT_EQ(first.json["anonymous"], true);
    EXPECT_EQ(first.json["displayName"], "");
    // The lifetime in seconds; the next test moves the clock by exactly this much.
    EXPECT_EQ(first.json["expiresIn"], 3600);

    Answer me = backend->Call("GET", "/v1/auth/me", "", first.json["idToken"]);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.json["uid"], uid);
}

TEST_P(AuthTest, IdTokenExpiresAndRefreshGivesANewOne) {
    Player player = backend->SignIn();
    // Lands on the expiry second itself, so a token must already be refused at its expiry and not
    // just after it.
    backend->now += 3600;
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", player.token).status, 401);

    // Sent without an id token: the refresh token alone is enough, or a player whose id token ran
    // out could not get another.
    Answer refreshed = backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", player.refreshToken}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.raw.body;
    EXPECT_EQ(refreshed.json["uid"], player.uid);
    // Each refresh hands over a new refresh token in place of the one used.
    EXPECT_NE(refreshed.json["refreshToken"], player.refreshToken);
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", refreshed.json["idToken"]).status, 200);

    EXPECT_EQ(backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", "not-a-token"}}).status, 401);
}

TEST_P(AuthTest, ForgedTokensAreRefused) {
    Player player = backend->SignIn();
    // The part before the first dot, sent below alone and with a bare dot after it, so as a token
    // without its signature.
    std::string body = player.token.substr(0, player.token.find('.'));
    std::string otherSigner;
    {
        // A token signed with another secret, as another deployment would issue it.
        TokenSigner stranger(std::string(48, 'x'));
        // The uid exists and the times are current, which leaves the signature as the one reason
        // to refuse this token.
        otherSigner = stranger.Issue(player.uid, backend->now, backend->now + 3600);
    }
    std::string flipped = player.token;
    // The choice guarantees a real change at the same length: a token ending in 'A' now ends in
    // 'B', one with another ending now ends in 'A'.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    for (const std::string& token : {otherSigner, flipped, body, body + ".", std::string("garbage")}) {
        Answer answer = backend->Call("GET", "/v1/auth/me", "", token);
        EXPECT_EQ(answer.status, 401) << token;
        EXPECT_EQ(answer.json["error"]["code"], "unauthenticated");
    }
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me").status, 401);
}

TEST_P(AuthTest, DisplayNameIsReadAndUpdated) {
    Player player = backend->SignIn();
    Answer updated = backend->Call("POST", "/v1/auth/profile", json{{"displayName", "Fern Keeper"}}, player.token);
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", player.token).json["displayName"], "Fern Keeper");

    // Among the refused names are one of 65 characters, a number in place of text, and one with a
    // tab, a control character.
    for (const json& bad : {json(""), json(std::string(65, 'a')), json(12), json("tab\there")}) {
        EXPECT_EQ(backend->Call("POST", "/v1/auth/profile", json{{"displayName", bad}}, player.token).status, 400)
            << bad;
    }
    // A refused update must leave the earlier name in place.
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", player.token).json["displayName"], "Fern Keeper");
}

TEST_P(AuthTest, DeletingTheAccountRevokesItsTokensAndRecord) {
    Player player = backend->SignInWithRecord("gone", 4.0);
    // A second player is needed to look at the store afterwards, since the deleted one's token no
    // longer reads anything. It has no record, so the ranking below must come out empty.
    Player other = backend->SignIn();
    ASSERT_EQ(backend->Call("DELETE", "/v1/auth/me", "", player.token).status, 200);
    // The clock has not moved, so this token is neither expired nor badly signed: the refusal
    // shows that a token also needs its account to exist.
    EXPECT_EQ(backend->Call("GET", "/v1/auth/me", "", player.token).status, 401);
    EXPECT_EQ(backend->Call("POST", "/v1/auth/refresh", json{{"refreshToken", player.refreshToken}}).status, 401);
    EXPECT_TRUE(backend->Value("users/" + player.uid, other).is_null());
    EXPECT_EQ(backend->Call("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "", other.token).json["children"],
              json::array());
}

TEST_P(AuthTest, GameAccountMapsToTheSameUidOnEveryDevice) {
    Answer first = SignInWith(CredentialFor("fern.keeper", "correct horse"));
    ASSERT_EQ(first.status, 200) << first.raw.body;
    EXPECT_EQ(first.json["anonymous"], false);
    EXPECT_EQ(first.json["displayName"], "fern.keeper");
    // Walks through sign-in again with a new code and a new credential, as a second device would.
    // The uid must follow the game account and not the credential.
    Answer second = SignInWith(CredentialFor("fern.keeper", "correct horse"));
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(first.json["uid"], second.json["uid"]);
    Answer stranger = SignInWith(CredentialFor("someone_else", "another password"));
    EXPECT_NE(stranger.json["uid"], first.json["uid"]);
}

TEST_P(AuthTest, GameAccountServiceRefusesBadInput) {
    json good = {{"name", "taken"}, {"password", "long enough"}};
    ASSERT_EQ(backend->Call("POST", "/v1/games/accounts", good).status, 200);
    EXPECT_EQ(backend->Call("POST", "/v1/games/accounts", good).status, 409);
    // Each body breaks one rule: a two-letter name, a name with a space, a five-letter password, a
    // missing password.
    struct Case {
        json body;
        int status;
    };
    for (const Case& c : std::vector<Case>{
             {{{"name", "ab"}, {"password", "long enough"}}, 400},
             {{{"name", "bad name"}, {"password", "long enough"}}, 400},
             {{{"name", "fine"}, {"password", "short"}}, 400},
             {{{"name", "fine"}}, 400},
         }) {
        EXPECT_EQ(backend->Call("POST", "/v1/games/accounts", c.body).status, c.status) << c.body;
    }
    // A wrong password and an unknown name get the same status, so the status does not tell which
    // names exist.
    EXPECT_EQ(backend->Call("POST", "/v1/games/signin", json{{"name", "taken"}, {"password", "wrong password"}}).status,
              401);
    EXPECT_EQ(backend->Call("POST", "/v1/games/signin", json{{"name", "nobody"}, {"password", "long enough"}}).status,
              401);
}

TEST_P(AuthTest, ServerCodesAndCredentialsWorkOnceAndExpire) {
    json account = {{"name", "once"}, {"password", "long enough"}};
    backend->Call("POST", "/v1/games/accounts", account);
    std::string code = backend->Call("POST", "/v1/games/signin", account).json["serverAuthCode"];
    Answer exchanged = backend->Call("POST", "/v1/games/exchange", json{{"serverAuthCode", code}});
    ASSERT_EQ(exchanged.status, 200);
    // The first exchange used the code up, although it has not expired.
    EXPECT_EQ(backend->Call("POST", "/v1/games/exchange", json{{"serverAuthCode", code}}).status, 401);

    std::string credential = exchanged.json["credential"];
    ASSERT_EQ(SignInWith(credential).status, 200);
    // The same rule holds one step later: a credential opens the account once.
    EXPECT_EQ(SignInWith(credential).status, 401);

    std::string late = backend->Call("POST", "/v1/games/signin", account).json["serverAuthCode"];
    // This code was never exchanged, so after 301 seconds its age is what gets it refused, not an
    // earlier use.
    backend->now += 301;
    EXPECT_EQ(backend->Call("POST", "/v1/games/exchange", json{{"serverAuthCode", late}}).status, 401);
    // An unknown provider is a malformed request, 400, and not a failed sign-in, 401.
    EXPECT_EQ(backend->Call("POST", "/v1/auth/credential", json{{"provider", "other"}, {"credential", "x"}}).status, 400);
}

QF_STORAGE_SUITE(AuthTest);

TEST(SigningSecret, IsCreatedOnceForItsOwnerOnlyUnlessASettingGivesIt) {
    std::string skip;
    auto db = TestDatabase::Create(Storage::Sqlite, &skip);
    std::string error;
    std::string first = TokenSigner::LoadSecret(db->Dir() + "/data", "", &error);
    ASSERT_GE(first.size(), 32u) << error;
    struct stat info {};
    ASSERT_EQ(stat((db->Dir() + "/data/signing-secret").c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // The second call must return the stored secret. A new one at each start would void the tokens
    // already handed out.
    EXPECT_EQ(TokenSigner::LoadSecret(db->Dir() + "/data", "", &error), first);
    std::string setting(40, 'k');
    // A long enough setting wins over the file that already exists.
    EXPECT_EQ(TokenSigner::LoadSecret(db->Dir() + "/data", setting, &error), setting);
    // A setting that is too short is an error, reported through an empty result and a message. It
    // does not fall back to the good secret in the file.
    EXPECT_TRUE(TokenSigner::LoadSecret(db->Dir() + "/data", "short", &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qf::server::test
