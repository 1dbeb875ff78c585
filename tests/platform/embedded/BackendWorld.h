#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/TestSupport.h"
#include "platform/embedded/ServerProcess.h"

// The providers the contract suite runs against.
enum class BackendKind { Embedded, HttpSqlite, HttpPostgres };

// Names the provider in test names.
std::string BackendKindName(BackendKind kind);

// One backend for one test, with as many devices as the test needs: the embedded core on a data
// directory, or a quillfern-server child process on SQLite or on a fresh PostgreSQL schema.
class BackendWorld {
public:
    // nullptr with *skip saying why when the provider is not available here, or with *failure when
    // it should be and does not start.
    static std::unique_ptr<BackendWorld> Create(BackendKind kind, std::string* skip, std::string* failure);
    ~BackendWorld();

    // Device index: its own stored sign-in, which a later Device(index) restores as the next run.
    std::unique_ptr<Backend> Device(int index, std::string* error);
    // The file of a device's stored sign-in; empty while it has none.
    std::string SessionFile(int index) const;
    // Gives device to a copy of device from's stored sign-in, as if it had been carried over.
    void CopySession(int from, int to) const;
    // Runs an operator command of quillfern-server (for example {"config", "set", "K", "V"}) on this
    // world's database; false with the reason in *output when it fails or no server program is built.
    bool Operator(std::vector<std::string> args, std::string* output) const;
    // The server's address for plain HTTP requests; empty for the embedded backend.
    std::string ServerUrl() const { return server ? server->Url() : ""; }

private:
    explicit BackendWorld(BackendKind kind) : kind(kind) {}
    std::string DeviceDir(int index) const;

    BackendKind kind;
    TempDir dir;
    std::string database;  // the --db of the server or the operator commands
    std::string dataDir;   // the server's or the embedded core's data directory
    std::string postgresAdmin;
    std::string postgresSchema;
    std::unique_ptr<ServerProcess> server;
};
