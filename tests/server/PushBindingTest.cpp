#include "server/TestBackend.h"
#include "server/core/PushApi.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// A device token stays with the account that registered it first, so that no other account can take
// its messages, until that account gives it up or is deleted.
class PushBindingTest : public BackendTest {
protected:
    int Register(const Player& p, const std::string& token) {
        return backend->Call("POST", "/v1/push/register", json{{"token", token}}, p.token).status;
    }
    int Release(const Player& p, const std::string& token) {
        return backend->Call("POST", "/v1/push/release", json{{"token", token}}, p.token).status;
    }
    Answer Messages(const Player& p, const std::string& token) {
        return backend->Call("GET", "/v1/push/messages?token=" + token, "", p.token);
    }
    void Send(const std::string& token, const std::string& body) {
        std::string error;
        ASSERT_TRUE(PushApi::Send(backend->service->Database(), backend->now, "Quillfern", "t", body, token, &error)) << error;
    }
};

TEST_P(PushBindingTest, AnotherAccountCannotTakeARegisteredToken) {
    Player victim = backend->SignIn(), thief = backend->SignIn();
    ASSERT_EQ(Register(victim, "device-1"), 200);
    EXPECT_EQ(Register(victim, "device-1"), 200) << "its own account registers it again";
    EXPECT_EQ(Register(thief, "device-1"), 409);
    Send("device-1", "for the victim");
    EXPECT_EQ(Messages(thief, "device-1").status, 403);
    EXPECT_EQ(Release(thief, "device-1"), 403) << "only its account releases a token";
    EXPECT_EQ(Messages(victim, "device-1").json["messages"][0]["body"], "for the victim");

    // Released, the token may go to the next account, and what was queued for the last one stays behind.
    Send("device-1", "queued before the release");
    ASSERT_EQ(Release(victim, "device-1"), 200);
    ASSERT_EQ(Register(thief, "device-1"), 200);
    EXPECT_EQ(Messages(thief, "device-1").json["messages"], json::array());
    EXPECT_EQ(Register(victim, "device-1"), 409);
}

TEST_P(PushBindingTest, ADeletedAccountReleasesItsTokensAndTheirQueue) {
    Player gone = backend->SignIn(), next = backend->SignIn();
    ASSERT_EQ(Register(gone, "device-2"), 200);
    Send("device-2", "private");
    ASSERT_EQ(backend->Call("DELETE", "/v1/auth/me", "", gone.token).status, 200);
    ASSERT_EQ(Register(next, "device-2"), 200);
    EXPECT_EQ(Messages(next, "device-2").json["messages"], json::array());
}

QF_STORAGE_SUITE(PushBindingTest);

}  // namespace
}  // namespace qf::server::test
