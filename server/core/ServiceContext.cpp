#include "server/core/ServiceContext.h"

#include "server/core/Reply.h"

namespace qf::server {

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
            return true;
        }
        tx.Execute("SAVEPOINT request");
        response = work(tx);
        if (response.status >= 400) tx.Execute("ROLLBACK TO request");
        return true;
    });
    admitted_ = true;
    return response;
}

Response ServiceContext::TransactAs(const std::string& uid, const std::function<Response(SqlTransaction&)>& work,
                                    const std::string& lockRecord) const {
    return Transact([&](SqlTransaction& tx) {
        bool exists;
        if (!lockRecord.empty() && tx.Dialect() == SqlDialect::Postgres) {
            // The account check and the record lock in one round trip.
            exists = !tx.Query("SELECT pg_advisory_xact_lock(hashtext(?)) FROM accounts WHERE uid = ?", {lockRecord, uid})
                          .empty();
        } else {
            exists = !tx.Query("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty();
            if (exists && !lockRecord.empty()) tx.LockRecord(lockRecord);
        }
        if (!exists) return Reply::Error(401, "the account of this token no longer exists");
        return work(tx);
    });
}

}  // namespace qf::server
