#include "server/core/ServiceContext.h"

#include "server/core/Reply.h"

namespace qf::server {

Response ServiceContext::Transact(const std::function<Response(SqlTransaction&)>& work) const {
    Response response;
    db.Run([&](SqlTransaction& tx) {
        response = work(tx);
        return response.status < 400;
    });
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

}  // namespace qf::server
