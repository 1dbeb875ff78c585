/*
 * Ties a request's handling to database transactions. Admit charges the request to its caller's
 * rate limits and Transact runs the handler's work, letting the answer's status decide whether its
 * changes stay. TransactAs and WriteAs wrap that work in a check of the caller's account, so a 401
 * from them undoes the work like any other refusal. HoldForDeletion is the counterpart of WriteAs:
 * their row locks conflict.
 */
#include "server/core/ServiceContext.h"

#include "server/core/Reply.h"

namespace qf::server {

// The flag is set before counting, so a second call answers nothing even if the first refused; the
// caller must return that refusal at once.
std::optional<Response> ServiceContext::Admit() const {
    if (admitted_) return std::nullopt;
    admitted_ = true;
    return RateLimiter::Admit(db, caller_, now);
}

Response ServiceContext::Transact(const std::function<Response(SqlTransaction&)>& work) const {
    bool countHere = !admitted_ && db.Dialect() == SqlDialect::Sqlite;
    if (!countHere) {
        if (auto refusal = Admit()) return *refusal;
    }
    Response response;
    db.Run([&](SqlTransaction& tx) {
        if (!countHere) {
            response = work(tx);
            return response.status < 400;
        }
        if (auto refusal = RateLimiter::Count(tx, caller_, now)) {
            response = *refusal;
            // Returning true commits, which keeps the counts of a request that was turned away.
            return true;
        }
        tx.Execute("SAVEPOINT request");
        response = work(tx);
        // Undoes only what work wrote: after a 404 the counts made before the savepoint are still
        // committed.
        if (response.status >= 400) tx.Execute("ROLLBACK TO request");
        return true;
    });
    admitted_ = true;
    return response;
}

Response ServiceContext::TransactAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work) const {
    return Transact([&](SqlTransaction& tx) {
        if (tx.Query("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty()) {
            return Reply::Error(401, "the account of this token no longer exists");
        }
        return work(tx);
    });
}

Response ServiceContext::WriteAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work,
                                 const std::string& lockRecord) const {
    return Transact([&](SqlTransaction& tx) {
        bool exists;
        if (tx.Dialect() == SqlDialect::Postgres) {
            // The account row is share-locked: a deletion locks it exclusively first, so the two wait for
            // each other, and a write that waited finds the row gone (the lock rereads it). The record lock,
            // when asked for, comes in the same round trip and in the same order as in HoldForDeletion.
            exists = !(lockRecord.empty()
                           ? tx.Query("SELECT 1 FROM accounts WHERE uid = ? FOR KEY SHARE", {uid})
                           : tx.Query("SELECT pg_advisory_xact_lock(hashtext(?)) FROM accounts WHERE uid = ? FOR KEY SHARE",
                                      {lockRecord, uid}))
                          .empty();
        } else {
            exists = !tx.Query("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty();
            if (exists && !lockRecord.empty()) tx.LockRecord(lockRecord);
        }
        if (!exists) return Reply::Error(401, "the account of this token no longer exists");
        return work(tx);
    });
}

bool ServiceContext::HoldForDeletion(SqlTransaction& tx, const std::string& uid) {
    if (tx.Dialect() != SqlDialect::Postgres) return !tx.Query("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty();
    // FOR UPDATE conflicts with the FOR KEY SHARE of WriteAs, while those shares do not block each
    // other.
    return !tx.Query("SELECT pg_advisory_xact_lock(hashtext(?)) FROM accounts WHERE uid = ? FOR UPDATE",
                     {"users/" + uid, uid})
                .empty();
}

}  // namespace qf::server
