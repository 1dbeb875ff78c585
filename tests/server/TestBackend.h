#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/TestDatabase.h"
#include "server/core/Service.h"

namespace qf::server::test {

// One answer of the service, with its body parsed when it is JSON.
struct Answer {
    int status = 0;
    nlohmann::json json;
    Response raw;
};

// A signed-in player.
struct Player {
    std::string uid;
    std::string token;
    std::string refreshToken;
};

// A Service on a test database, with a clock the test sets, cheap password hashing and no bound on how
// fast a tree count grows (tests of that bound reopen with the server's own settings).
class TestBackend {
public:
    TestBackend(const TestDatabase& db, const std::function<void(ServiceSettings&)>& tweak = {});

    // Sends a request; body is sent as given (use Json for objects).
    Answer Call(const std::string& method, const std::string& target, const std::string& body = "",
                const std::string& token = "", const std::map<std::string, std::string>& headers = {});
    Answer Call(const std::string& method, const std::string& target, const char* body,
                const std::string& token = "", const std::map<std::string, std::string>& headers = {});
    Answer Call(const std::string& method, const std::string& target, const nlohmann::json& body,
                const std::string& token = "", const std::map<std::string, std::string>& headers = {});
    // Shorthands for the database API.
    Answer Get(const std::string& path, const Player& as);
    Answer Put(const std::string& path, const nlohmann::json& value, const Player& as,
               const std::map<std::string, std::string>& headers = {});
    // The stored value at path as its owner (or anyone, for Trees) reads it.
    nlohmann::json Value(const std::string& path, const Player& as);

    // A new anonymous player.
    Player SignIn();
    // A new anonymous player with a record holding name and totaltrees.
    Player SignInWithRecord(const std::string& name, double trees);

    // Opens a second Service on the same database, as another server process would.
    std::unique_ptr<Service> OpenAnother() const;

    int64_t now = 1798027466;
    // The address requests come from.
    std::string remoteAddress = "127.0.0.1";
    ServiceSettings settings;
    std::unique_ptr<Service> service;
};

// Base of suites parameterised over the storage; skips the PostgreSQL runs when no cluster is there.
class BackendTest : public testing::TestWithParam<Storage> {
public:
    void SetUp() override;
    // Reopens the backend with changed settings.
    void Reopen(const std::function<void(ServiceSettings&)>& tweak);

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestBackend> backend;
};

#define QF_STORAGE_SUITE(suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Storage, suite,                                                                 \
                             testing::Values(::qf::server::test::Storage::Sqlite,                            \
                                             ::qf::server::test::Storage::Postgres),                         \
                             [](const auto& info) { return ::qf::server::test::StorageName(info.param); })

}  // namespace qf::server::test
