/*
 * Deletes an account while four threads are still writing to it, then looks for anything that
 * survived. The writers rotate through five kinds of write, so the deletion can meet each of them,
 * and the main thread deletes once enough writes have gone through. When the writers have stopped,
 * the tables are read directly, since rows in some of them would not show through the service's
 * answers.
 */
#include <atomic>
#include <thread>

#include "server/TestBackend.h"

namespace qf::server::test {
namespace {

using nlohmann::json;

// An account deleted while its player's writes are still arriving, as when a device replaces an
// anonymous account that another device of the player still writes with.
class DeletionRaceTest : public BackendTest {
protected:
    // Rows that still name uid, by table.
    std::map<std::string, int64_t> Leftovers(const std::string& uid) {
        // Tables without rows are left out, so a clean deletion gives an empty map and a failure
        // names the tables that still hold something.
        std::map<std::string, int64_t> left;
        backend->service->Database().Run([&](SqlTransaction& tx) {
            auto count = [&](const std::string& table, const std::string& sql, const std::vector<SqlValue>& params) {
                auto rows = tx.Query(sql, params);
                int64_t n = rows.empty() ? 0 : rows[0].Int(0);
                if (n != 0) left[table] = n;
            };
            // '0' is the character right after '/', so in byte order the range from "users/u/" to
            // "users/u0" holds the paths below the record. Another uid that merely starts with the
            // same letters stays outside it.
            count("nodes", "SELECT COUNT(*) FROM nodes WHERE path = ? OR (path > ? AND path < ?)",
                  {"users/" + uid, "users/" + uid + "/", "users/" + uid + "0"});
            // A table name cannot be bound as a parameter, so it is joined into the text from this
            // fixed list.
            for (const char* table : {"ranking", "tree_ledger", "push_devices", "refresh_tokens", "accounts"}) {
                count(table, std::string("SELECT COUNT(*) FROM ") + table + " WHERE uid = ?", {uid});
            }
            count("referees", "SELECT COUNT(*) FROM referees WHERE sharer = ?", {uid});
            return false;
        });
        return left;
    }
};

TEST_P(DeletionRaceTest, DeletingAnAccountDuringItsWritesLeavesNothingBehind) {
    constexpr int kTrials = 10, kWriters = 4;
    Reopen([](ServiceSettings& s) {
        // About a billion a minute. At the normal limits the writers could be answered 429, which
        // counts neither as a write nor as a sign that the account is gone.
        s.requestsPerMinutePerUid = 1 << 30;
        s.requestsPerMinutePerAddress = 1 << 30;
    });
    Player bystander = backend->SignInWithRecord("bystander", 1.0);
    for (int trial = 0; trial < kTrials; ++trial) {
        Player p = backend->SignInWithRecord("doomed", 1.0);
        std::string record = "users/" + p.uid;
        std::atomic<int> writes{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                // Each writer keeps going until its account is gone, then tries a little longer.
                int afterwards = 0;
                // The bound on i ends a writer that never sees its account disappear, so a failure
                // cannot hang the test.
                for (int i = 2; afterwards < 5 && i < 100000; ++i) {
                    int status = 0;
                    // Adding w keeps the writers on different kinds at the same step: at i = 5
                    // they take cases 0, 1, 2 and 3.
                    switch ((i + w) % 5) {
                    // The count grows with i, which also makes room for the additions of case 2,
                    // as those may not exceed the player's count.
                    case 0: status = backend->Put(record + "/totaltrees", i, p).status; break;
                    case 1:
                        status = backend->Call("PATCH", "/v1/db/" + record, json{{"value", {{"name", "n" + std::to_string(i)}}}}, p.token)
                                     .status;
                        break;
                    case 2: status = backend->Call("POST", "/v1/db/Trees/treecount:increment", json{{"by", 1}}, p.token).status; break;
                    case 3:
                        status = backend->Call("POST", "/v1/push/register", json{{"token", p.uid + std::to_string(w)}}, p.token).status;
                        break;
                    // The bystander writes into the doomed record, as a referee does, with a token
                    // that stays valid throughout.
                    default: status = backend->Put(record + "/Shared%20ID/" + bystander.uid, "", bystander).status;
                    }
                    if (status == 200) ++writes;
                    // The doomed player's own calls end in 401. The bystander's call ends in 403,
                    // so that status counts for case 4 alone; elsewhere it can just mean an
                    // addition beyond the count.
                    if (status == 401 || (status == 403 && (i + w) % 5 == 4)) ++afterwards;
                }
            });
        }
        // Waits for 20 successful writes so that the deletion lands among them, but for no more
        // than 10000 pauses of a millisecond.
        for (int wait = 0; writes < 20 && wait < 10000; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Answer deleted = backend->Call("DELETE", "/v1/auth/me", "", p.token);
        // The threads must be joined before the ASSERT below: it returns from the test on failure,
        // and destroying a thread that is still joinable ends the whole program.
        for (auto& writer : writers) writer.join();
        ASSERT_EQ(deleted.status, 200) << deleted.raw.body;
        EXPECT_EQ(Leftovers(p.uid), (std::map<std::string, int64_t>{})) << "trial " << trial;
        EXPECT_TRUE(backend->Value(record, bystander).is_null()) << "trial " << trial;
        EXPECT_EQ(backend->Call("GET", "/v1/db/users?orderBy=totaltrees&limitToLast=5", "", bystander.token).json["children"].size(), 1u)
            << "only the bystander is ranked";
        // Whatever the doomed player had added left with it.
        json total = backend->Value("Trees/treecount", bystander);
        // The bystander never adds to the total, so each trial must end where it began, with the
        // node missing or at 0.
        EXPECT_TRUE(total.is_null() || total == 0) << "trial " << trial << ": " << total;
    }
}

QF_STORAGE_SUITE(DeletionRaceTest);

}  // namespace
}  // namespace qf::server::test
