/*
 * Sends updates to top-level paths and sign-ins from chosen addresses, and checks how the backend
 * answers them. The update test compares the stored data before and after, and the rate limit test
 * reopens the backend with a low limit and then changes the sender's address between calls. The
 * plain test at the end checks directly the key under which an address is counted.
 */
#include "server/TestBackend.h"
#include "server/core/ClientAddress.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// Requests that once took the whole server down, or slipped past the counting of their sender.
class RequestPathTest : public BackendTest {};

TEST_P(RequestPathTest, AnUpdateAtARootIsRefusedAndChangesNothing) {
    Player p = backend->SignInWithRecord("Ann", 2.0);
    json record = backend->Value("users/" + p.uid, p);
    struct Case {
        const char* path;
        json children;
    };
    // The first two cases touch only the caller's own record, yet are refused as well, because the
    // update is addressed to the root above it.
    for (const Case& c : std::vector<Case>{
             {"users", {{p.uid, {{"name", "x"}}}}},
             {"users", {{p.uid, nullptr}}},
             {"users", {{"someoneelse", {{"name", "x"}}}}},
             {"Trees", {{"treecount", 5}}},
             {"elsewhere", {{"a", 1}}},
         }) {
        Answer answer = backend->Call("PATCH", std::string("/v1/db/") + c.path, json{{"value", c.children}}, p.token);
        EXPECT_EQ(answer.status, 403) << c.path << " " << c.children << ": " << answer.raw.body;
        EXPECT_EQ(answer.json["error"]["code"], "permission_denied");
    }
    EXPECT_EQ(backend->Value("users/" + p.uid, p), record);
    // Nothing in this test has raised the count, so null shows that the refused update left no
    // value behind.
    EXPECT_TRUE(backend->Value("Trees/treecount", p).is_null());
}

TEST_P(RequestPathTest, AddressesOfOneIpv6SubnetShareOneRateLimit) {
    Reopen([](ServiceSettings& s) { s.requestsPerMinutePerAddress = 3; });
    // The address stays set on the backend until the next call replaces it.
    auto signInFrom = [&](const std::string& address) {
        backend->remoteAddress = address;
        return backend->Call("POST", "/v1/auth/anonymous", std::string("{}")).status;
    };
    // Three addresses of one /64 use up its minute, whichever way they are written.
    EXPECT_EQ(signInFrom("2001:db8:1:2::1"), 200);
    EXPECT_EQ(signInFrom("2001:db8:1:2:ffff:ffff:ffff:ffff"), 200);
    EXPECT_EQ(signInFrom("2001:DB8:1:2:abcd::9"), 200);
    EXPECT_EQ(signInFrom("2001:db8:1:2::7"), 429);
    // The next /64 is another subscriber.
    EXPECT_EQ(signInFrom("2001:db8:1:3::1"), 200);
    // An IPv4 address counts the same whether it arrives mapped into IPv6 or not.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signInFrom(i % 2 ? "::ffff:192.0.2.1" : "192.0.2.1"), 200);
    // The loop sent the plain form twice and the mapped form once. Only if both share one count is
    // this the fourth request; counted apart, the mapped form would be at two.
    EXPECT_EQ(signInFrom("::ffff:192.0.2.1"), 429);
}

QF_STORAGE_SUITE(RequestPathTest);

TEST(ClientAddress, CountsAnIpv6AddressByItsSlash64) {
    struct Case {
        const char* remote;
        const char* key;
    };
    // An IPv6 key keeps the first four groups in lower case and drops a zone such as %eth0. Text
    // that is not an address, even empty text, is its own key.
    for (const Case& c : std::vector<Case>{
             {"192.0.2.1", "192.0.2.1"},
             {"::ffff:192.0.2.1", "192.0.2.1"},
             {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
             {"2001:DB8:1:2::", "2001:db8:1:2::/64"},
             {"2001:db8::1", "2001:db8::/64"},
             {"fe80::1%eth0", "fe80::/64"},
             {"::1", "::/64"},
             {"embedded", "embedded"},
             {"", ""},
         }) {
        EXPECT_EQ(ClientAddress::Key(c.remote), c.key) << c.remote;
    }
}

}  // namespace
}  // namespace qf::server::test
