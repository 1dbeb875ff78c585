/*
 * Takes batches of analytics events, charges them to daily quotas and stores them one row per
 * event, later folding old rows into counts by day and name. Intake checks the whole batch before
 * it opens a transaction, then charges the account and the address and inserts the rows in that
 * same transaction. RollUp moves one bounded batch per call from analytics_events to
 * analytics_daily, so it has to be called again until it answers 0. Report adds up both tables, so
 * a count stays the same whether its events have been rolled up or not.
 */
#include "server/core/AnalyticsApi.h"

#include <ctime>

#include "server/core/Reply.h"
#include "server/core/TextRules.h"
#include "server/storage/BulkInsert.h"

namespace qf::server {
namespace {

constexpr size_t kMaxParams = 25;
constexpr size_t kMaxName = 100;
constexpr size_t kMaxValue = 1000;
constexpr int64_t kDay = 86400;
// Events one housekeeping round rolls up, so that it never holds the database for long.
constexpr int64_t kRollUpBatch = 10000;

// The day is in UTC and zero-padded, so comparing two such texts in SQL also orders them by date.
// That holds for four-digit years, which the bound of 1e11 seconds in CheckEvent ensures, as it
// falls in the year 5138.
std::string DayOf(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &utc);
    return buffer;
}

bool IsName(const nlohmann::json& v) {
    return v.is_string() && TextRules::IsPlainText(v.get_ref<const std::string&>(), 1, kMaxName);
}

// Answers why event number i is refused, or an empty text.
std::string CheckEvent(const nlohmann::json& event, size_t i) {
    std::string at = "event " + std::to_string(i) + ": ";
    if (!event.is_object()) return at + "must be an object";
    if (!event.contains("name") || !IsName(event["name"])) return at + "name must be 1 to 100 characters of text";
    // The range is tested on the double, before Intake casts it to int64_t, so an oversized number
    // never reaches the cast.
    if (!event.contains("time") || !event["time"].is_number() || event["time"].get<double>() < 0 ||
        event["time"].get<double>() > 1e11) {
        return at + "time must be Unix seconds";
    }
    if (!event.contains("params")) return {};
    const auto& params = event["params"];
    if (!params.is_array() || params.size() > kMaxParams) return at + "params must be a list of at most 25";
    for (const auto& p : params) {
        if (!p.is_object() || !p.contains("name") || !IsName(p["name"]) || !p.contains("value")) {
            return at + "each parameter needs a name and a value";
        }
        const auto& v = p["value"];
        // Text is measured in bytes here, not characters, so 1000 two-byte letters are too long.
        bool ok = v.is_number() || (v.is_string() && TextRules::IsUtf8(v.get_ref<const std::string&>()) &&
                                    v.get_ref<const std::string&>().size() <= kMaxValue);
        if (!ok) return at + "a parameter value is a number or text of at most 1000 bytes";
    }
    return {};
}

}  // namespace

Response AnalyticsApi::Intake(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body,
                              size_t bodyBytes) {
    auto events = body.find("events");
    if (events == body.end() || !events->is_array()) return Reply::Error(400, "events must be a list");
    if (events->size() > kMaxEvents) return Reply::Error(413, "at most 500 events per request");
    // One bad event refuses the whole batch, and its index, counted from 0, tells the sender which
    // one. The row building below leans on this pass and reads name and time without further
    // tests.
    for (size_t i = 0; i < events->size(); ++i) {
        std::string why = CheckEvent((*events)[i], i);
        if (!why.empty()) return Reply::Error(400, why);
    }
    // Game data comes first: with the disk nearly full the intake stops rather than fill it up.
    if (ctx.gates.disk.Short(ctx.now)) {
        Response refusal = Reply::Error(503, "the server is short of disk space; analytics events are not taken now");
        refusal.headers["retry-after"] = "600";
        return refusal;
    }
    // Quotas run by the server's clock, while each row gets its day from the event's own time, so
    // a late batch is charged to today but counted on the day it happened.
    int64_t day = ctx.now / kDay;
    auto n = static_cast<int64_t>(events->size());
    auto bytes = static_cast<int64_t>(bodyBytes);
    struct Quota {
        std::string caller;
        int64_t events, bytes;
        const char* who;
    };
    // The prefixes u: and a: keep accounts and addresses apart in the one caller column.
    const Quota quotas[] = {
        {"u:" + uid, ctx.settings.analyticsEventsPerUid, ctx.settings.analyticsBytesPerUid, "this account"},
        {"a:" + ctx.Address(), ctx.settings.analyticsEventsPerAddress, ctx.settings.analyticsBytesPerAddress,
         "this address"},
    };
    return ctx.WriteAs(uid, [&](SqlTransaction& tx) {
        for (const Quota& quota : quotas) {
            // The upsert adds first and returns the new totals, so the check and the charge are
            // one statement and parallel requests cannot both pass on an old total. Reaching a
            // limit exactly is still allowed; one more is not.
            auto used = tx.Query("INSERT INTO analytics_quota (caller, day, events, bytes) VALUES (?, ?, ?, ?) "
                                 "ON CONFLICT (caller, day) DO UPDATE SET events = analytics_quota.events + excluded.events, "
                                 "bytes = analytics_quota.bytes + excluded.bytes RETURNING events, bytes",
                                 {quota.caller, day, n, bytes});
            if (used.empty() || used[0].Int(0) > quota.events || used[0].Int(1) > quota.bytes) {
                // The wait lasts until the next UTC midnight: at now = 90000 the day is 1, and 2 *
                // 86400 - 90000 gives 82800 seconds.
                return Reply::RateLimited((day + 1) * kDay - ctx.now,
                                          std::string("the analytics intake of ") + quota.who +
                                              " is full for today (" + std::to_string(quota.events) + " events, " +
                                              std::to_string(quota.bytes) + " bytes)");
            }
        }
        std::vector<SqlValue> rows;
        rows.reserve(events->size() * 5);
        // Each event adds five values in the order of the column list given to BulkInsert below; a
        // change to one needs the same change to the other. Fractions of a second are cut off, and
        // an event without params is stored with an empty list.
        for (const auto& event : *events) {
            auto time = static_cast<int64_t>(event["time"].get<double>());
            rows.emplace_back(uid);
            rows.emplace_back(event["name"].get<std::string>());
            rows.emplace_back(time);
            rows.emplace_back(DayOf(time));
            rows.emplace_back(event.contains("params") ? event["params"].dump() : std::string("[]"));
        }
        BulkInsert::Rows(tx, "analytics_events", "uid, name, at, day, params", 5, rows);
        return Reply::Json(200, {{"accepted", events->size()}});
    });
}

int64_t AnalyticsApi::RollUp(SqlDatabase& db, int64_t now, int64_t retentionDays) {
    if (retentionDays <= 0) return 0;
    // With retentionDays = 3 and now on 1970-01-11 the cutoff is 1970-01-08, and events up to
    // 1970-01-07 are rolled up.
    std::string cutoff = DayOf(now - retentionDays * kDay);
    int64_t rolled = 0;
    db.Run([&](SqlTransaction& tx) {
        // The oldest batch of events before the cutoff, by id; the counts and the removal cover the same rows.
        auto last = tx.Query("SELECT MAX(id), COUNT(*) FROM (SELECT id FROM analytics_events WHERE day < ? ORDER BY id "
                             "LIMIT ?) AS batch",
                             {cutoff, kRollUpBatch});
        // MAX over no rows gives NULL, which stands for an empty batch.
        rolled = last.empty() || last[0].IsNull(0) ? 0 : last[0].Int(1);
        if (rolled == 0) return false;
        // The batch holds the lowest matching ids, so its highest id is enough to mark it: with
        // ids 5, 9 and 12 and a limit of 2, upTo is 9 and 12 waits for the next call.
        int64_t upTo = last[0].Int(0);
        // A day can be rolled up in several batches, or get late events after it was, so the new
        // count is added to the one already there.
        tx.Execute("INSERT INTO analytics_daily (day, name, n) SELECT day, name, COUNT(*) FROM analytics_events "
                   "WHERE day < ? AND id <= ? GROUP BY day, name "
                   "ON CONFLICT (day, name) DO UPDATE SET n = analytics_daily.n + excluded.n",
                   {cutoff, upTo});
        tx.Execute("DELETE FROM analytics_events WHERE day < ? AND id <= ?", {cutoff, upTo});
        // Quota days are day numbers, not date texts. Today's and yesterday's rows stay.
        tx.Execute("DELETE FROM analytics_quota WHERE day < ?", {now / kDay - 1});
        return true;
    });
    return rolled;
}

std::string AnalyticsApi::Report(SqlDatabase& db) {
    std::string out;
    db.Run([&](SqlTransaction& tx) {
        // Starting from empty keeps the lines from doubling should the transaction body be run
        // more than once.
        out.clear();
        // A day can have counts in both tables at once while it is partly rolled up; the outer SUM
        // merges them into one line.
        for (const auto& row : tx.Query("SELECT day, name, SUM(n) FROM (SELECT day, name, n FROM analytics_daily "
                                        "UNION ALL SELECT day, name, COUNT(*) FROM analytics_events GROUP BY day, name) "
                                        "AS counts GROUP BY day, name ORDER BY day, name")) {
            out += row.Text(0) + " " + row.Text(1) + " " + std::to_string(row.Int(2)) + "\n";
        }
        return false;
    });
    return out;
}

}  // namespace qf::server
