/*
 * Turns reads, writes, transactions, increments and queries on a database path into requests for
 * the signed-in user. Each public method first has DatabasePath::Target check the path and build
 * the request target; an argument refused here never reaches the transport and fails the returned
 * result during the next Poll. Answers arrive as JSON objects that a small reader checks and
 * unpacks. RunTransaction is the one operation of several steps: it reads the node, and Attempt
 * lets the caller's function compute a new value and writes it on condition that the node's etag
 * still holds, starting over on a conflict.
 */
#include "platform/backend/ProtocolDatabase.h"

#include <cmath>

#include "platform/backend/DatabasePath.h"

namespace {

using Access = ProtocolClient::Access;

// The node of a read or of a conflict answer: its value (null when absent) and its tag.
bool ReadNode(const nlohmann::json& answer, DataSnapshot* node, std::string* error) {
    // The tag is required, since Attempt sends it back as the condition of its write.
    if (!ProtocolAnswer::String(answer, "etag", &node->etag)) {
        *error = ProtocolAnswer::Malformed("no etag");
        return false;
    }
    // An answer without value stands for a node that is absent, not for an error; a default json
    // is null.
    auto value = answer.find("value");
    node->value = value == answer.end() ? nlohmann::json() : *value;
    return true;
}

}  // namespace

ProtocolDatabase::ProtocolDatabase(ProtocolClient& client) : client(client) {}

PendingPtr<DataSnapshot> ProtocolDatabase::Get(const std::string& path) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<DataSnapshot>(error);
    // ReadNode has the signature Call expects of a reader, so it serves here and in the
    // transaction alike.
    return client.Call<DataSnapshot>({"GET", target}, Access::User, ReadNode);
}

PendingPtr<void> ProtocolDatabase::Set(const std::string& path, const nlohmann::json& value) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<void>(error);
    // The wrapper keeps the body an object whatever value is: 5 travels as {"value":5} and null as
    // {"value":null}.
    return client.CallVoid(ProtocolAnswer::Json("PUT", target, {{"value", value}}), Access::User);
}

PendingPtr<void> ProtocolDatabase::UpdateChildren(const std::string& path, const nlohmann::json& children) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<void>(error);
    // An array or a plain number has no child names to update. An empty object passes.
    if (!children.is_object()) return client.Refuse<void>("the children to update must be a JSON object");
    return client.CallVoid(ProtocolAnswer::Json("PATCH", target, {{"value", children}}), Access::User);
}

PendingPtr<void> ProtocolDatabase::Remove(const std::string& path) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<void>(error);
    return client.CallVoid({"DELETE", target}, Access::User);
}

// One transaction may run function several times, once for each state of the node it is offered,
// so function must bear being repeated.
PendingPtr<TransactionResult> ProtocolDatabase::RunTransaction(const std::string& path, TransactionFunction function) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<TransactionResult>(error);
    auto pending = MakePending<TransactionResult>();
    client.Send({"GET", target}, Access::User, [this, pending, target, function](const WireResponse& response) {
        nlohmann::json answer;
        std::string error;
        DataSnapshot node;
        if (!ProtocolAnswer::Read(response, &answer, &error) || !ReadNode(answer, &node, &error)) {
            pending->Reject(error);
            return;
        }
        Attempt(pending, target, function, node.value, node.etag, kTransactionRetries);
    });
    return pending;
}

void ProtocolDatabase::Attempt(PendingPtr<TransactionResult> pending, std::string target, TransactionFunction function,
                               const nlohmann::json& current, std::string etag, int retriesLeft) {
    std::optional<nlohmann::json> next = function(current);
    // An empty optional means that function gave up: nothing is written, and the result still
    // resolves, marked false. A JSON null is a value like any other and is written.
    if (!next) {
        pending->Resolve({false, current});
        return;
    }
    WireRequest write = ProtocolAnswer::Json("PUT", target, {{"value", *next}});
    // Ties the write to the node as function saw it. Without this header a value written by
    // somebody else in between would be replaced unnoticed.
    write.headers["if-match"] = etag;
    client.Send(std::move(write), Access::User,
                [this, pending, target, function, written = *next, retriesLeft](const WireResponse& response) {
                    // A failed token refresh can hand over its own status together with an error
                    // text; testing error first keeps such a response from passing for a conflict.
                    if (response.error.empty() && response.status == 409) {
                        // Somebody wrote first: the conflict answer carries the node as it is now.
                        nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
                        DataSnapshot node;
                        std::string error;
                        // Without a usable node there is nothing to try again with; the result
                        // fails with the server's code or "HTTP 409".
                        if (!answer.is_object() || !ReadNode(answer, &node, &error)) {
                            pending->Reject(ProtocolAnswer::Failure(response));
                        } else if (retriesLeft == 0) {
                            pending->Reject("conflict: the transaction gave up after " +
                                            std::to_string(kTransactionRetries) + " retries");
                        } else {
                            // The node from the conflict answer saves another GET. With
                            // retriesLeft starting at 2, the writes run with 2, 1 and 0, and a
                            // conflict on the third rejects.
                            Attempt(pending, target, function, node.value, node.etag, retriesLeft - 1);
                        }
                        return;
                    }
                    std::string failure = ProtocolAnswer::Failure(response);
                    if (!failure.empty()) {
                        pending->Reject(failure);
                        return;
                    }
                    // Reports the value that was sent, as the body of the success answer is not
                    // read.
                    pending->Resolve({true, written});
                });
}

PendingPtr<IncrementResult> ProtocolDatabase::Increment(const std::string& path, std::int64_t by,
                                                     const std::string& id) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<IncrementResult>(error);
    if (!IsIncrementId(id)) return client.Refuse<IncrementResult>("invalid increment id");
    nlohmann::json body = {{"by", by}};
    // An empty id is left out rather than sent as an empty string.
    if (!id.empty()) body["id"] = id;
    return client.Call<IncrementResult>(ProtocolAnswer::Json("POST", target + ":increment", body), Access::User,
                                        [](const nlohmann::json& answer, IncrementResult* result, std::string* error) {
                                            // Both must be whole numbers: before 4 with after 4.5
                                            // is refused.
                                            if (ProtocolAnswer::Integer(answer, "before", &result->before) &&
                                                ProtocolAnswer::Integer(answer, "after", &result->after)) {
                                                return true;
                                            }
                                            *error = ProtocolAnswer::Malformed("no whole before and after");
                                            return false;
                                        });
}

PendingPtr<std::vector<DataChild>> ProtocolDatabase::QueryLimitToLast(const std::string& path,
                                                                      const std::string& orderByChild, int limit) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<std::vector<DataChild>>(error);
    if (!DatabasePath::IsKey(orderByChild)) return client.Refuse<std::vector<DataChild>>("invalid orderBy key");
    if (limit < 1) return client.Refuse<std::vector<DataChild>>("limitToLast must be at least 1");
    target += "?orderBy=" + DatabasePath::Encode(orderByChild) + "&limitToLast=" + std::to_string(limit);
    return client.Call<std::vector<DataChild>>(
        {"GET", target}, Access::User, [](const nlohmann::json& answer, std::vector<DataChild>* children, std::string* error) {
            auto list = answer.find("children");
            if (list == answer.end() || !list->is_array()) {
                *error = ProtocolAnswer::Malformed("no children list");
                return false;
            }
            for (const auto& entry : *list) {
                DataChild child;
                // One bad entry fails the whole query; Call drops the children gathered so far.
                if (!entry.is_object() || !ProtocolAnswer::String(entry, "key", &child.key)) {
                    *error = ProtocolAnswer::Malformed("a child without key");
                    return false;
                }
                auto value = entry.find("value");
                child.value = value == entry.end() ? nlohmann::json() : *value;
                children->push_back(std::move(child));
            }
            return true;
        });
}

PendingPtr<std::int64_t> ProtocolDatabase::QueryCountFrom(const std::string& path, const std::string& orderByChild,
                                                          double startAtValue, const std::string& startAtKey) {
    std::string target;
    std::string error;
    if (!DatabasePath::Target(path, &target, &error)) return client.Refuse<std::int64_t>(error);
    if (!DatabasePath::IsKey(orderByChild)) return client.Refuse<std::int64_t>("invalid orderBy key");
    if (!DatabasePath::IsKey(startAtKey)) return client.Refuse<std::int64_t>("invalid startAtKey");
    // JSON has no NaN or infinity, and dump would write null in their place.
    if (!std::isfinite(startAtValue)) return client.Refuse<std::int64_t>("startAtValue must be a finite number");
    // dump writes enough digits to read the same double back: 0.0000001 becomes 1e-07, where
    // std::to_string would give 0.000000. With count=1 the reader below expects a number and no
    // children list.
    target += "?orderBy=" + DatabasePath::Encode(orderByChild) +
              "&startAtValue=" + DatabasePath::Encode(nlohmann::json(startAtValue).dump()) +
              "&startAtKey=" + DatabasePath::Encode(startAtKey) + "&count=1";
    return client.Call<std::int64_t>({"GET", target}, Access::User,
                                     [](const nlohmann::json& answer, std::int64_t* count, std::string* error) {
                                         if (ProtocolAnswer::Integer(answer, "count", count)) return true;
                                         *error = ProtocolAnswer::Malformed("no whole count");
                                         return false;
                                     });
}
