/*
 * Opens the real service inside the test process and hands it requests directly, without a
 * network. The shorthands for reading, writing and signing in all end in the one Call that builds
 * the request and parses the answer. Setup steps that fail throw, so a test does not go on with a
 * half-made player. The fixture owns the database apart from the backend, which lets a test reopen
 * the service on the same data.
 */
#include "server/TestBackend.h"

#include "server/core/AccessRules.h"

namespace qf::server::test {

TestBackend::TestBackend(const TestDatabase& db, const std::function<void(ServiceSettings&)>& tweak) {
    settings.database = db.Url();
    settings.dataDir = db.Dir();
    settings.publicUrl = "https://play.quillfern.test";
    settings.poolSize = 8;
    settings.passwordOpsLimit = 1;
    settings.passwordMemLimit = 8192;
    // Suites that are not about the growth bound write whatever tree counts their cases need.
    settings.treeGrowthBurst = AccessRules::kMaxTrees;
    // The clock reads now at each call, so a test moves time by assigning to it. It holds this, so
    // the backend must stay at its address while the service lives.
    settings.clock = [this] { return now; };
    // The tweak runs after the defaults and before the service opens, so it can replace any of
    // them.
    if (tweak) tweak(settings);
    std::string error;
    service = Service::Open(settings, &error);
    if (!service) throw std::runtime_error("cannot open the service: " + error);
}

// The copy of the settings' clock still points to this backend: both services share its time, and
// the second must not be used after the backend is gone.
std::unique_ptr<Service> TestBackend::OpenAnother() const {
    std::string error;
    auto other = Service::Open(settings, &error);
    if (!other) throw std::runtime_error("cannot open another service: " + error);
    return other;
}

Answer TestBackend::Call(const std::string& method, const std::string& target, const std::string& body,
                         const std::string& token, const std::map<std::string, std::string>& headers) {
    Request request;
    request.method = method;
    request.target = target;
    request.body = body;
    request.headers = headers;
    request.remoteAddress = remoteAddress;
    // A token replaces any authorization header the caller passed; an empty one leaves the headers
    // as given.
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    Answer answer;
    answer.raw = service->Handle(request);
    answer.status = answer.raw.status;
    auto type = answer.raw.headers.find("content-type");
    // For other content types json stays null, and the test has to look at raw.body.
    if (type != answer.raw.headers.end() && type->second == "application/json") {
        answer.json = nlohmann::json::parse(answer.raw.body);
    }
    return answer;
}

// A string literal converts equally well to std::string and to json. This overload settles the
// choice and sends the text as it is, not quoted as a JSON string.
Answer TestBackend::Call(const std::string& method, const std::string& target, const char* body,
                         const std::string& token, const std::map<std::string, std::string>& headers) {
    return Call(method, target, std::string(body), token, headers);
}

Answer TestBackend::Call(const std::string& method, const std::string& target, const nlohmann::json& body,
                         const std::string& token, const std::map<std::string, std::string>& headers) {
    return Call(method, target, body.dump(), token, headers);
}

Answer TestBackend::Get(const std::string& path, const Player& as) { return Call("GET", "/v1/db/" + path, "", as.token); }

Answer TestBackend::Put(const std::string& path, const nlohmann::json& value, const Player& as,
                        const std::map<std::string, std::string>& headers) {
    return Call("PUT", "/v1/db/" + path, nlohmann::json{{"value", value}}, as.token, headers);
}

nlohmann::json TestBackend::Value(const std::string& path, const Player& as) {
    Answer answer = Get(path, as);
    // Throwing keeps a refused read from passing as a stored null.
    if (answer.status != 200) throw std::runtime_error("cannot read " + path + ": " + answer.raw.body);
    return answer.json["value"];
}

Player TestBackend::SignIn() {
    Answer answer = Call("POST", "/v1/auth/anonymous", std::string("{}"));
    if (answer.status != 200) throw std::runtime_error("anonymous sign-in failed: " + answer.raw.body);
    return {answer.json["uid"], answer.json["idToken"], answer.json["refreshToken"]};
}

Player TestBackend::SignInWithRecord(const std::string& name, double trees) {
    Player player = SignIn();
    Answer answer = Put("users/" + player.uid, {{"name", name}, {"totaltrees", trees}, {"Boost", 0}}, player);
    if (answer.status != 200) throw std::runtime_error("cannot create the record: " + answer.raw.body);
    return player;
}

void BackendTest::SetUp() {
    std::string skip;
    db = TestDatabase::Create(GetParam(), &skip);
    // The skip returns from here with backend still null, so a derived SetUp must check backend
    // before using it.
    if (!db) GTEST_SKIP() << skip;
    backend = std::make_unique<TestBackend>(*db);
}

void BackendTest::Reopen(const std::function<void(ServiceSettings&)>& tweak) {
    // A new backend starts at its default time. Carrying the time over keeps tokens and counts
    // stored before the reopening at their age; remoteAddress does go back to its default.
    int64_t now = backend->now;
    // The old service is closed before the new one opens the same database.
    backend.reset();
    backend = std::make_unique<TestBackend>(*db, tweak);
    backend->now = now;
}

}  // namespace qf::server::test
