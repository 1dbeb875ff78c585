/*
 * Drives a Service on one storage with parsed fuzz steps and aborts the process when an answer or
 * the stored data breaks a rule. Open builds the database, the service and a signer that shares
 * its secret; after it, Reset prepares the starting state, Run takes one step at a time, and
 * CheckBooks compares the tables with one another. The service's clock and the tokens signed here
 * both read now_, which Reset and tick steps set, so the two agree on the time.
 */
#include "server/fuzz/FuzzBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "server/storage/RankIndex.h"
#include "server/storage/TreeLedger.h"
#include "server/storage/WorldTotal.h"

namespace qf::server::fuzz {
namespace {

constexpr int64_t kStart = 1798027466;
const char* const kSecret = "fuzzing-secret-fuzzing-secret-fuzzing-secret";

// Aborts rather than throws, so no handler can swallow the finding and a fuzzer records the input
// as a crash.
[[noreturn]] void Stop(const std::string& storage, const std::string& what) {
    std::fprintf(stderr, "\n==fuzz== %s: %s\n", storage.c_str(), what.c_str());
    std::abort();
}

// A 500 is not in the list, so an internal error answered that way stops the run.
bool IsKnownStatus(int status) {
    for (int known : {200, 302, 400, 401, 403, 404, 405, 409, 413, 429, 503}) {
        if (status == known) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<FuzzBackend> FuzzBackend::Open(test::Storage storage, std::string* why) {
    std::unique_ptr<FuzzBackend> backend(new FuzzBackend());
    backend->name_ = test::StorageName(storage);
    backend->db_ = test::TestDatabase::Create(storage, why);
    if (!backend->db_) return nullptr;
    ServiceSettings settings;
    settings.database = backend->db_->Url();
    // Nothing of a session has to survive a crash of the cluster: commits need not wait for its disk.
    if (storage == test::Storage::Postgres) settings.database += "%20-csynchronous_commit%3Doff";
    settings.dataDir = backend->db_->Dir();
    settings.signingSecret = kSecret;
    settings.poolSize = 2;
    settings.passwordOpsLimit = 1;
    settings.passwordMemLimit = 8192;
    settings.maintenanceSeconds = 0;
    // The service keeps this raw pointer. The backend lives on the heap and owns the service, so
    // moving the unique_ptr that Open returns leaves the pointer valid.
    settings.clock = [b = backend.get()] { return b->now_; };
    backend->service_ = Service::Open(settings, why);
    if (!backend->service_) return nullptr;
    backend->signer_ = std::make_unique<TokenSigner>(kSecret);
    bool pg = storage == test::Storage::Postgres;
    // Listed after Service::Open, so that tables it creates are included; Reset empties exactly
    // these.
    backend->service_->Database().Run([&](SqlTransaction& tx) {
        auto rows = pg ? tx.Query("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()")
                       : tx.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        for (const auto& row : rows) backend->tables_.push_back(row.Text(0));
        return false;
    });
    backend->uids_ = {"FuzzPlayerZero00000000000000", "FuzzPlayerOne000000000000000", "FuzzPlayerTwo000000000000000"};
    return backend;
}

Response FuzzBackend::Send(const std::string& method, const std::string& target, const std::string& body, int who) {
    Request request;
    request.method = method;
    request.target = target;
    request.body = body;
    request.remoteAddress = "2001:db8:1:2::" + std::to_string(who + 1);
    if (who >= 0) request.headers["authorization"] = "Bearer " + signer_->Issue(uids_[who], now_, now_ + 3600);
    return service_->Handle(request);
}

// The accounts are inserted directly and must be there before the requests, which act as those
// players. The order of the requests matters too: player 0 needs its 12.5 trees stored before it
// can add 3 to the world total, since its room is the 12 whole trees among them.
void FuzzBackend::Reset() {
    now_ = kStart;
    service_->Database().Run([&](SqlTransaction& tx) {
        // A session leaves a few rows; deleting them is far quicker than truncating every table.
        for (const auto& table : tables_) tx.Execute("DELETE FROM " + table);
        for (const auto& uid : uids_) {
            tx.Execute("INSERT INTO accounts (uid, display_name, anonymous, created) VALUES (?, '', 1, ?)", {uid, now_});
        }
        return true;
    });
    auto expect = [&](const Response& answer, const char* what) {
        if (answer.status != 200) Stop(name_, std::string("cannot set up the session: ") + what + ": " + answer.body);
    };
    for (int who : {0, 1}) {
        expect(Send("PUT", "/v1/db/users/" + uids_[who],
                    R"({"value": {"name": "Player )" + std::to_string(who) + R"(", "totaltrees": 12.5, "Boost": 0}})", who),
               "a record");
    }
    expect(Send("POST", "/v1/db/Trees/treecount:increment", R"({"by": 3})", 0), "the world total");
    expect(Send("POST", "/v1/games/accounts", R"({"name": "fern.keeper", "password": "correct horse"})", -1),
           "a game account");
}

std::string FuzzBackend::Run(const FuzzStep& step, FuzzMemory& memory) {
    if (step.kind == FuzzStep::Kind::Tick) {
        // Clamped to between 0 and 34,560,000 seconds (400 days), so a negative tick leaves the
        // clock where it is and no step turns it back.
        now_ += std::clamp<long>(step.seconds, 0, 400L * 86400);
        return "0";
    }
    if (step.kind == FuzzStep::Kind::Maintain) {
        service_->Maintain();
        return "0";
    }
    Request request;
    request.method = step.method;
    request.target = memory.Expand(step.target, uids_);
    request.body = memory.Expand(step.body, uids_);
    request.remoteAddress = "2001:db8:1:2::9";
    for (const auto& [name, value] : step.headers) request.headers[name] = memory.Expand(value, uids_);
    // Written after the step's headers, so this token replaces one they set under the same key. It
    // is signed anew at now_, so earlier ticks cannot have expired it. For a who other than 0, 1,
    // 2 or t the headers stay as the step gave them.
    if (step.who.size() == 1 && step.who[0] >= '0' && step.who[0] <= '2') {
        request.headers["authorization"] = "Bearer " + signer_->Issue(uids_[step.who[0] - '0'], now_, now_ + 3600);
    } else if (step.who == "t") {
        request.headers["authorization"] = "Bearer " + memory.LastIdToken();
    }
    Response answer = service_->Handle(request);
    std::string what = request.method + " " + request.target + " answered " + std::to_string(answer.status) + " " +
                       answer.body.substr(0, 400);
    if (!IsKnownStatus(answer.status)) Stop(name_, what);
    std::string agreed = std::to_string(answer.status);
    auto type = answer.headers.find("content-type");
    if (type != answer.headers.end() && type->second == "application/json") {
        auto body = nlohmann::json::parse(answer.body, nullptr, false);
        if (!body.is_object()) Stop(name_, "a JSON answer that is no JSON object: " + what);
        if (answer.status >= 400 && !body.contains("error")) Stop(name_, "a refusal without an error: " + what);
        // The order of this list, not that of the body, fixes the text: a 200 with after 5 and
        // before 3 gives "200 before=3 after=5" on either storage.
        for (const char* number : {"count", "before", "after", "accepted"}) {
            if (body.contains(number)) agreed += std::string(" ") + number + "=" + body[number].dump();
        }
        memory.Learn(answer.body);
    }
    if (answer.status == 429 && !answer.headers.count("retry-after")) Stop(name_, "a 429 without retry-after: " + what);
    return agreed;
}

void FuzzBackend::CheckBooks() {
    service_->Database().Run([&](SqlTransaction& tx) {
        if (!RankIndex::IsConsistent(tx)) Stop(name_, "the rank index disagrees with its rows");
        // A missing total counts as 0, which balances when no player has credited trees.
        int64_t total = WorldTotal::Read(tx).value_or(0), credited = TreeLedger::TotalCredited(tx);
        if (total != credited) {
            Stop(name_, "the world total " + std::to_string(total) + " is not the players' additions " +
                            std::to_string(credited));
        }
        std::map<std::string, bool> accounts;
        for (const auto& row : tx.Query("SELECT uid FROM accounts")) accounts[row.Text(0)] = true;
        std::map<std::string, double> peaks;
        for (const auto& row : tx.Query("SELECT uid, peak FROM tree_ledger")) peaks[row.Text(0)] = row.Double(1);
        // "0" follows "/" in ASCII, so the range covers the paths under users/. The uid runs from
        // position 6 to the next slash; without one, the huge length takes the rest of the path.
        for (const auto& row : tx.Query("SELECT path, value FROM nodes WHERE path > 'users/' AND path < 'users0'")) {
            std::string path = row.Text(0);
            std::string uid = path.substr(6, path.find('/', 6) - 6);
            if (!accounts.count(uid)) Stop(name_, "a record outlived its account: " + path);
            if (path == "users/" + uid + "/totaltrees") {
                double trees = std::strtod(row.Text(1).c_str(), nullptr);
                // peaks[uid] is 0 for a player without a ledger row, so a positive count there
                // fails. A value that is no number reads as 0 and is passed over.
                if (trees > 0 && trees > peaks[uid]) {
                    Stop(name_, path + " holds " + row.Text(1) + " above the highest value its growth allowed");
                }
            }
        }
        for (const char* kept : {"SELECT uid FROM ranking", "SELECT uid FROM tree_ledger", "SELECT sharer FROM referees"}) {
            for (const auto& row : tx.Query(kept)) {
                if (!accounts.count(row.Text(0))) Stop(name_, std::string("a row outlived its account: ") + kept + " " + row.Text(0));
            }
        }
        return false;
    });
}

}  // namespace qf::server::fuzz
