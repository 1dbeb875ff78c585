#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// Password sign-in under attack: guesses without end, floods of costly hashes, names that differ only
// in letter case. The server runs with its own limits here.
class SignInAbuseTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!backend) return;
        ASSERT_EQ(Create("fern.keeper", "correct horse").status, 200);
    }

    Answer Create(const std::string& name, const std::string& password) {
        return backend->Call("POST", "/v1/games/accounts", json{{"name", name}, {"password", password}});
    }
    Answer SignIn(const std::string& name, const std::string& password) {
        return backend->Call("POST", "/v1/games/signin", json{{"name", name}, {"password", password}});
    }
    int64_t RetryAfter(const Answer& answer) {
        auto found = answer.raw.headers.find("retry-after");
        return found == answer.raw.headers.end() ? -1 : std::stoll(found->second);
    }
};

// One attempt of a guessing run: the wait before it, the password, and what the server answers.
struct Attempt {
    int64_t waitBefore;
    const char* password;
    int status;
    int64_t retryAfter;  // -1: no retry-after
};

TEST_P(SignInAbuseTest, RepeatedWrongPasswordsSlowTheNameDownThenLockIt) {
    const char* wrong = "wrong password";
    const char* right = "correct horse";
    const std::vector<Attempt> run = {
        {0, wrong, 401, -1}, {0, wrong, 401, -1}, {0, wrong, 401, -1}, {0, wrong, 401, -1}, {0, wrong, 401, -1},
        // From the fifth failure on, each attempt waits twice as long as the one before.
        {0, wrong, 429, 2},   {0, right, 429, 2},  {2, wrong, 401, -1}, {0, wrong, 429, 4},
        {4, wrong, 401, -1},  {8, wrong, 401, -1}, {16, wrong, 401, -1},
        // The tenth failure locks the name; during the lock not even the right password is checked.
        {32, wrong, 401, -1}, {0, wrong, 429, 900}, {899, right, 429, 1},
        {1, right, 200, -1},
        // A success starts the count afresh.
        {0, wrong, 401, -1},
    };
    for (size_t i = 0; i < run.size(); ++i) {
        backend->now += run[i].waitBefore;
        // Letter case makes no other name.
        Answer answer = SignIn(i % 2 ? "FERN.keeper" : "fern.keeper", run[i].password);
        EXPECT_EQ(answer.status, run[i].status) << "attempt " << i + 1 << ": " << answer.raw.body;
        EXPECT_EQ(RetryAfter(answer), run[i].retryAfter) << "attempt " << i + 1;
        if (run[i].retryAfter == 900) {
            EXPECT_EQ(answer.json["error"]["lockedUntil"], backend->now + 900) << "the lock time is in the answer";
        }
    }
}

TEST_P(SignInAbuseTest, AnUnknownNameIsCountedAndLockedLikeAWrongPassword) {
    for (int i = 0; i < 10; ++i) {
        backend->now += 100;
        EXPECT_EQ(SignIn("nobody.here", "some password").status, 401) << i;
    }
    Answer locked = SignIn("nobody.here", "some password");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.json["error"]["lockedUntil"], backend->now + 900);
}

TEST_P(SignInAbuseTest, GuessesOverManyNamesLockTheAddress) {
    Reopen([](ServiceSettings& s) {
        s.addressFailuresBeforeLock = 6;
        s.nameFailuresBeforeLock = 100;
    });
    backend->remoteAddress = "2001:db8:7:7::1";
    for (int i = 0; i < 6; ++i) {
        backend->now += 100;
        // Any address of the /64 is the same sender.
        backend->remoteAddress = "2001:db8:7:7::" + std::to_string(i + 1);
        EXPECT_EQ(SignIn(i % 2 ? "fern.keeper" : "name" + std::to_string(i), "wrong password").status, 401) << i;
    }
    Answer locked = SignIn("fern.keeper", "correct horse");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.json["error"]["lockedUntil"], backend->now + 900);
    backend->remoteAddress = "2001:db8:7:8::1";
    EXPECT_EQ(SignIn("fern.keeper", "correct horse").status, 200) << "another address is not locked";
}

TEST_P(SignInAbuseTest, HashesBeyondTheSlotsAreTurnedAwayUncounted) {
    Reopen([](ServiceSettings& s) {
        s.passwordSlots = 1;
        s.passwordWaitMs = 0;
    });
    {
        auto held = backend->service->Gates().passwords.Enter(std::chrono::milliseconds(0));
        ASSERT_TRUE(held);
        // An unknown name needs a hash as much as a known one: it costs the same, so it waits the same.
        for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
                 {"fern.keeper", "wrong password"}, {"fern.keeper", "correct horse"}, {"nobody.here", "some password"}}) {
            Answer busy = SignIn(name, password);
            EXPECT_EQ(busy.status, 429) << name;
            EXPECT_EQ(RetryAfter(busy), 1) << name;
        }
        EXPECT_EQ(Create("another.one", "long enough").status, 429);
    }
    // The refused attempts were not counted: four failures in a row pass without a slow-down.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SignIn("fern.keeper", "wrong password").status, 401) << i;
    EXPECT_EQ(SignIn("fern.keeper", "correct horse").status, 200);
    EXPECT_EQ(Create("another.one", "long enough").status, 200);
}

TEST_P(SignInAbuseTest, NamesAreUniqueWithoutRegardToLetterCase) {
    for (const char* taken : {"Fern.Keeper", "FERN.KEEPER", "fern.keeper"}) {
        EXPECT_EQ(Create(taken, "another password").status, 409) << taken;
    }
    EXPECT_EQ(Create("fern.keeper2", "another password").status, 200);
    Answer lower = SignIn("fern.keeper", "correct horse");
    Answer upper = SignIn("FERN.KEEPER", "correct horse");
    ASSERT_EQ(upper.status, 200) << upper.raw.body;
    EXPECT_EQ(upper.json["accountId"], lower.json["accountId"]);
}

QF_STORAGE_SUITE(SignInAbuseTest);

}  // namespace
}  // namespace qf::server::test
