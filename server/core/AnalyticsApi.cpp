#include "server/core/AnalyticsApi.h"

#include <ctime>

#include "server/core/Reply.h"
#include "server/core/TextRules.h"

namespace qf::server {
namespace {

constexpr size_t kMaxParams = 25;
constexpr size_t kMaxName = 100;
constexpr size_t kMaxValue = 1000;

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
        bool ok = v.is_number() || (v.is_string() && TextRules::IsUtf8(v.get_ref<const std::string&>()) &&
                                    v.get_ref<const std::string&>().size() <= kMaxValue);
        if (!ok) return at + "a parameter value is a number or text of at most 1000 bytes";
    }
    return {};
}

}  // namespace

Response AnalyticsApi::Intake(const ServiceContext& ctx, const std::string& uid, const nlohmann::json& body) {
    auto events = body.find("events");
    if (events == body.end() || !events->is_array()) return Reply::Error(400, "events must be a list");
    if (events->size() > kMaxEvents) return Reply::Error(413, "at most 500 events per request");
    for (size_t i = 0; i < events->size(); ++i) {
        std::string why = CheckEvent((*events)[i], i);
        if (!why.empty()) return Reply::Error(400, why);
    }
    return ctx.TransactAs(uid, [&](SqlTransaction& tx) {
        for (const auto& event : *events) {
            auto time = static_cast<int64_t>(event["time"].get<double>());
            nlohmann::json params = event.contains("params") ? event["params"] : nlohmann::json::array();
            tx.Execute("INSERT INTO analytics_events (uid, name, at, day, params) VALUES (?, ?, ?, ?, ?)",
                       {uid, event["name"].get<std::string>(), time, DayOf(time), params.dump()});
        }
        return Reply::Json(200, {{"accepted", events->size()}});
    });
}

std::string AnalyticsApi::Report(SqlDatabase& db) {
    std::string out;
    db.Run([&](SqlTransaction& tx) {
        out.clear();
        for (const auto& row :
             tx.Query("SELECT day, name, COUNT(*) FROM analytics_events GROUP BY day, name ORDER BY day, name")) {
            out += row.Text(0) + " " + row.Text(1) + " " + row.Text(2) + "\n";
        }
        return false;
    });
    return out;
}

}  // namespace qf::server
