#include "server/storage/Schema.h"

#include <string>
#include <vector>

namespace qf::server {
namespace {

// {key} is a text column compared byte by byte (paths and uids sort as keys do), {serial} an
// auto-numbered primary key, {compact} a table stored in its primary key's B-tree (in SQLite a
// write then touches one tree instead of two).
const std::vector<std::string> kTables = {
    // The JSON tree, one row per leaf value (JSON text of a string, number or boolean).
    "CREATE TABLE IF NOT EXISTS nodes (path {key} PRIMARY KEY, value TEXT NOT NULL) {compact}",
    // Leaderboard: every user record holding a numeric totaltrees, with its order-statistic counts.
    "CREATE TABLE IF NOT EXISTS ranking (uid {key} PRIMARY KEY, score DOUBLE PRECISION NOT NULL, head BIGINT NOT NULL) {compact}",
    "CREATE INDEX IF NOT EXISTS ranking_order ON ranking (score, head, uid)",
    "CREATE TABLE IF NOT EXISTS rank_bucket (bucket BIGINT PRIMARY KEY, n BIGINT NOT NULL) {compact}",
    "CREATE TABLE IF NOT EXISTS rank_group (score DOUBLE PRECISION NOT NULL, head BIGINT NOT NULL, n BIGINT NOT NULL, "
    "PRIMARY KEY (score, head)) {compact}",
    // The sums over groups read this index alone (SQLite keeps n in the primary key's tree already).
    "{postgres}CREATE INDEX IF NOT EXISTS rank_group_sum ON rank_group (score, head) INCLUDE (n)",
    // The world tree total, spread over shards so that concurrent increments rarely meet on one row.
    "CREATE TABLE IF NOT EXISTS world_total (shard BIGINT PRIMARY KEY, n BIGINT NOT NULL) {compact}",
    "CREATE TABLE IF NOT EXISTS tree_quota (uid {key} NOT NULL, day BIGINT NOT NULL, used BIGINT NOT NULL, "
    "PRIMARY KEY (uid, day)) {compact}",
    // Per player: the trees it added to the world total, and the growth bucket of its totaltrees.
    "CREATE TABLE IF NOT EXISTS tree_ledger (uid {key} PRIMARY KEY, credited BIGINT NOT NULL, peak DOUBLE PRECISION NOT NULL, "
    "allowance DOUBLE PRECISION NOT NULL, allowance_at BIGINT NOT NULL, seeded BIGINT NOT NULL) {compact}",
    // Increments applied under an id of the caller's, with their answer, so that a repeat counts once.
    "CREATE TABLE IF NOT EXISTS applied_increments (uid {key} NOT NULL, id {key} NOT NULL, path TEXT NOT NULL, "
    "amount BIGINT NOT NULL, answer TEXT NOT NULL, at BIGINT NOT NULL, PRIMARY KEY (uid, id)) {compact}",
    "CREATE INDEX IF NOT EXISTS applied_increments_age ON applied_increments (at)",
    // The players under a sharer's "Shared ID": kept apart from the record, where no client writes.
    "CREATE TABLE IF NOT EXISTS referees (sharer {key} NOT NULL, referee {key} NOT NULL, credited BIGINT NOT NULL, "
    "at BIGINT NOT NULL, PRIMARY KEY (sharer, referee)) {compact}",
    // Sign-in.
    "CREATE TABLE IF NOT EXISTS accounts (uid {key} PRIMARY KEY, display_name TEXT NOT NULL, anonymous BIGINT NOT NULL, "
    "created BIGINT NOT NULL)",
    // A refresh token belongs to a family (one sign-in); rotation retires it in favour of its successor.
    "CREATE TABLE IF NOT EXISTS refresh_tokens (hash {key} PRIMARY KEY, uid {key} NOT NULL, created BIGINT NOT NULL, "
    "family {key}, last_used BIGINT, rotated BIGINT, successor {key})",
    "CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens (uid)",
    "CREATE TABLE IF NOT EXISTS game_accounts (account_id {key} PRIMARY KEY, name {key} NOT NULL UNIQUE, "
    "password_hash TEXT NOT NULL, uid {key}, created BIGINT NOT NULL)",
    // Names are unique without regard to letter case (they are ASCII only).
    "CREATE UNIQUE INDEX IF NOT EXISTS game_accounts_folded_name ON game_accounts (lower(name))",
    // Failed password sign-ins per account name and per address.
    "CREATE TABLE IF NOT EXISTS signin_failures (caller {key} PRIMARY KEY, failures BIGINT NOT NULL, "
    "last_failure BIGINT NOT NULL, locked_until BIGINT NOT NULL) {compact}",
    "CREATE TABLE IF NOT EXISTS game_codes (hash {key} PRIMARY KEY, kind TEXT NOT NULL, account_id {key} NOT NULL, "
    "expires BIGINT NOT NULL, used BIGINT NOT NULL)",
    // Request counters per caller and minute, sharded like the world total.
    "CREATE TABLE IF NOT EXISTS rate_counter (caller {key} NOT NULL, minute BIGINT NOT NULL, shard BIGINT NOT NULL, "
    "n BIGINT NOT NULL, PRIMARY KEY (caller, minute, shard)) {compact}",
    "CREATE INDEX IF NOT EXISTS rate_counter_window ON rate_counter (minute)",
    // Remote configuration, short links, analytics, push.
    "CREATE TABLE IF NOT EXISTS remote_config (name {key} PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS links (code {key} PRIMARY KEY, link TEXT NOT NULL, title TEXT NOT NULL, "
    "description TEXT NOT NULL, image_url TEXT NOT NULL, uid {key} NOT NULL, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS analytics_events (id {serial}, uid {key} NOT NULL, name TEXT NOT NULL, "
    "at BIGINT NOT NULL, day TEXT NOT NULL, params TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS analytics_events_day ON analytics_events (day, name)",
    // Events older than the retention period, rolled up to counts.
    "CREATE TABLE IF NOT EXISTS analytics_daily (day TEXT NOT NULL, name TEXT NOT NULL, n BIGINT NOT NULL, "
    "PRIMARY KEY (day, name)) {compact}",
    // Intake per caller (a uid, an address) and UTC day.
    "CREATE TABLE IF NOT EXISTS analytics_quota (caller {key} NOT NULL, day BIGINT NOT NULL, events BIGINT NOT NULL, "
    "bytes BIGINT NOT NULL, PRIMARY KEY (caller, day)) {compact}",
    "CREATE TABLE IF NOT EXISTS push_devices (token {key} PRIMARY KEY, uid {key} NOT NULL, registered BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS push_devices_uid ON push_devices (uid)",
    "CREATE TABLE IF NOT EXISTS push_queue (id {serial}, token {key} NOT NULL, sender TEXT NOT NULL, "
    "title TEXT NOT NULL, body TEXT NOT NULL, sent_at BIGINT NOT NULL, delivered BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS push_queue_token ON push_queue (token, delivered, id)",
};

// Columns that databases created before them lack: table, column, type.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* type;
};
const std::vector<AddedColumn> kAddedColumns = {
    {"refresh_tokens", "family", "{key}"},
    {"refresh_tokens", "last_used", "BIGINT"},
    {"refresh_tokens", "rotated", "BIGINT"},
    {"refresh_tokens", "successor", "{key}"},
};

// Statements on added columns, run once the columns are there: their indexes, and the family of tokens
// issued before families (each its own; through the index this finds nothing after the first start).
const std::vector<std::string> kLateStatements = {
    "CREATE INDEX IF NOT EXISTS refresh_tokens_family ON refresh_tokens (family)",
    // Housekeeping finds the tokens unused too long, and the expired codes, through these.
    "CREATE INDEX IF NOT EXISTS refresh_tokens_idle ON refresh_tokens (COALESCE(last_used, created))",
    "CREATE INDEX IF NOT EXISTS game_codes_expiry ON game_codes (expires)",
    "UPDATE refresh_tokens SET family = hash WHERE family IS NULL",
};

std::string Expand(std::string sql, SqlDialect dialect) {
    auto replace = [&](const std::string& token, const std::string& with) {
        for (size_t at; (at = sql.find(token)) != std::string::npos;) sql.replace(at, token.size(), with);
    };
    bool pg = dialect == SqlDialect::Postgres;
    replace("{key}", pg ? "TEXT COLLATE \"C\"" : "TEXT");
    replace("{serial}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    replace(" {compact}", pg ? "" : " WITHOUT ROWID");
    if (sql.rfind("{postgres}", 0) == 0) return pg ? sql.substr(10) : "";
    return sql;
}

}  // namespace

void Schema::Create(SqlDatabase& db) {
    db.Run([&](SqlTransaction& tx) {
        // Two servers starting together on one PostgreSQL would race on CREATE TABLE IF NOT EXISTS.
        tx.LockRecord("schema");
        for (const auto& sql : kTables) {
            std::string statement = Expand(sql, db.Dialect());
            if (!statement.empty()) tx.Execute(statement);
        }
        for (const auto& added : kAddedColumns) {
            std::string type = Expand(added.type, db.Dialect());
            if (db.Dialect() == SqlDialect::Postgres) {
                tx.Execute(std::string("ALTER TABLE ") + added.table + " ADD COLUMN IF NOT EXISTS " + added.column + " " + type);
            } else if (tx.Query(std::string("SELECT 1 FROM pragma_table_info('") + added.table + "') WHERE name = ?",
                                {std::string(added.column)})
                           .empty()) {
                tx.Execute(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + type);
            }
        }
        for (const auto& sql : kLateStatements) tx.Execute(Expand(sql, db.Dialect()));
        return true;
    });
}

}  // namespace qf::server
