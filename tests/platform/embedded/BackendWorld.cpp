/*
 * Builds the surroundings of one contract test: a temporary directory, a database and, for the
 * HTTP kinds, a server process on top of them. Create reports either a reason to skip or a failure
 * when it cannot finish. Device then opens a backend with a directory of its own for each index,
 * while Operator runs the server binary on the same database and data directory. On destruction
 * the server stops before the schema it uses is dropped.
 */
#include "platform/embedded/BackendWorld.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>

#include "platform/embedded/EmbeddedBackend.h"
#include "platform/net/HttpBackend.h"

namespace {

#ifdef QF_SERVER_BINARY
const std::string kServerBinary = QF_SERVER_BINARY;
#else
// Empty text marks a build without the server: Create then skips the HTTP kinds and Operator
// reports an error.
const std::string kServerBinary;
#endif

// Intervals short enough that a test sees pushes and analytics within a few frames.
BackendOptions DeviceOptions() {
    BackendOptions options;
    options.requestTimeoutSeconds = 20;
    options.pushPollSeconds = 0.2;
    options.analyticsFlushSeconds = 0.1;
    return options;
}

// Runs one statement on the PostgreSQL cluster at url; the error text, empty on success.
std::string RunPostgres(const std::string& url, const std::string& statement) {
    PGconn* connection = PQconnectdb(url.c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, statement.c_str());
        // PGRES_COMMAND_OK stands for a statement that returns no rows, so a SELECT would count as
        // an error here.
        if (PQresultStatus(result) != PGRES_COMMAND_OK) error = PQerrorMessage(connection);
        PQclear(result);
    }
    // libpq needs this call after a failed connection too. The error text belongs to the
    // connection, so it is copied before this point.
    PQfinish(connection);
    return error;
}

}  // namespace

std::string BackendKindName(BackendKind kind) {
    switch (kind) {
    case BackendKind::Embedded: return "Embedded";
    case BackendKind::HttpSqlite: return "HttpSqlite";
    case BackendKind::HttpPostgres: return "HttpPostgres";
    }
    return "Unknown";
}

std::unique_ptr<BackendWorld> BackendWorld::Create(BackendKind kind, std::string* skip, std::string* failure) {
    std::unique_ptr<BackendWorld> world(new BackendWorld(kind));
    world->dataDir = world->dir.File("backend");
    std::filesystem::create_directories(world->dataDir);
    if (kind == BackendKind::Embedded) {
        world->database = "sqlite:" + (std::filesystem::path(world->dataDir) / kEmbeddedDatabaseFile).string();
        return world;
    }
    if (kServerBinary.empty()) {
        *skip = "quillfern-server is not part of this build";
        return nullptr;
    }
    if (kind == BackendKind::HttpSqlite) {
        world->database = "sqlite:" + world->dir.File("server.sqlite");
    } else {
        const char* url = std::getenv("QF_TEST_POSTGRES_URL");
        // An empty variable counts as unset.
        if (!url || !*url) {
            *skip = "QF_TEST_POSTGRES_URL is not set; scripts/test starts a PostgreSQL cluster and sets it";
            return nullptr;
        }
        // A schema of its own keeps the test's records apart from every other test on the cluster.
        world->postgresAdmin = url;
        // The random digits of the directory name are reused: "quillfern-test-12345" gives
        // "contract_12345". As only digits follow the prefix, the name needs no quotes in the
        // statements.
        world->postgresSchema = "contract_" + world->dir.path.filename().string().substr(std::string("quillfern-test-").size());
        std::string error = RunPostgres(world->postgresAdmin, "CREATE SCHEMA " + world->postgresSchema);
        if (!error.empty()) {
            *failure = "the PostgreSQL cluster named by QF_TEST_POSTGRES_URL cannot be used: " + error;
            // Cleared so that the destructor does not try to drop a schema that was not created.
            world->postgresSchema.clear();
            return nullptr;
        }
        // The options parameter makes each connection opened with this URL start in the test's
        // schema; %3D is an escaped equals sign. It is joined with & when the URL already has
        // parameters.
        world->database = world->postgresAdmin + (world->postgresAdmin.find('?') == std::string::npos ? "?" : "&") +
                          "options=-csearch_path%3D" + world->postgresSchema;
    }
    world->server = std::make_unique<ServerProcess>(
        kServerBinary, std::vector<std::string>{"--db", world->database, "--data-dir", world->dataDir}, world->dir.File("server.log"));
    if (world->server->Url().empty()) {
        *failure = world->server->Error();
        return nullptr;
    }
    return world;
}

BackendWorld::~BackendWorld() {
    server.reset();  // the server goes before its schema
    if (!postgresSchema.empty()) RunPostgres(postgresAdmin, "DROP SCHEMA " + postgresSchema + " CASCADE");
}

std::string BackendWorld::DeviceDir(int index) const {
    return dir.File("device" + std::to_string(index));
}

std::string BackendWorld::SessionFile(int index) const {
    if (kind == BackendKind::Embedded) return (std::filesystem::path(DeviceDir(index)) / "session.json").string();
    // The HTTP file name is known only by its beginning, so the first match is taken. With the
    // error code a missing directory yields no entries instead of throwing, and the result is
    // empty.
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(DeviceDir(index), missing)) {
        if (entry.path().filename().string().rfind("backend-session-", 0) == 0) return entry.path().string();
    }
    return "";
}

// The file keeps its name, so the target device finds it like its own. The source device must have
// a stored session by now, as copy_file throws without a file.
void BackendWorld::CopySession(int from, int to) const {
    std::filesystem::path source = SessionFile(from);
    std::filesystem::create_directories(DeviceDir(to));
    std::filesystem::copy_file(source, std::filesystem::path(DeviceDir(to)) / source.filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

std::unique_ptr<Backend> BackendWorld::Device(int index, std::string* error) {
    std::filesystem::create_directories(DeviceDir(index));
    BackendOptions options = DeviceOptions();
    if (kind == BackendKind::Embedded) {
        // Every device opens the same core files, as the devices of one player share one server.
        options.sessionFile = SessionFile(index);
        return MakeEmbeddedBackend(dataDir, options, error);
    }
    // The HTTP kinds get the device's directory instead of a file path.
    return MakeHttpBackend(server->Url(), DeviceDir(index), options, error);
}

bool BackendWorld::Operator(std::vector<std::string> args, std::string* output) const {
    // The embedded kind needs the server binary here as well, because operator commands run as a
    // separate program on its database.
    if (kServerBinary.empty()) {
        *output = "quillfern-server is not part of this build";
        return false;
    }
    // The options go before the command: "config set" becomes "--db ... --data-dir ... config
    // set".
    args.insert(args.begin(), {"--db", database, "--data-dir", dataDir});
    int status = RunProgram(kServerBinary, args, output);
    return status == 0;
}
