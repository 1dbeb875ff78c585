/*
 * Answers database requests from one JSON tree in memory. An operation hands its work to Queue,
 * which logs the request and returns a pending answer; Poll later runs the queued work in the
 * order sent, so a request sees the writes of those before it. Reads walk the tree with Find and
 * changes go through WriteBelow, both led by the list of keys that Keys cuts from the path. Value
 * and Write reach the same tree at once, without the queue.
 */
#include "platform/fake/FakeRealtimeDatabase.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/backend/DatabasePath.h"
#include "platform/backend/Reachability.h"

namespace {

// The keys of a path, or nothing when a key breaks the rules of a database key.
std::optional<std::vector<std::string>> Keys(const std::string& path) {
    // "a/b" gives the keys a and b, and one bad key fails the whole path. A returned list holds at
    // least one key, which WriteBelow needs because it reads keys[0] unasked.
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        std::string key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!DatabasePath::IsKey(key)) {
            return std::nullopt;
        }
        keys.push_back(std::move(key));
        if (slash == std::string::npos) {
            return keys;
        }
        start = slash + 1;
    }
}

// Returns a pointer into the tree itself, so it must not be used after a write. Null means that a
// key is absent or that a value on the way is not an object; arrays are not entered.
const nlohmann::json* Find(const nlohmann::json& root, const std::vector<std::string>& keys) {
    const nlohmann::json* node = &root;
    for (const std::string& key : keys) {
        if (!node->is_object() || !node->contains(key)) {
            return nullptr;
        }
        // On a const json, operator[] requires the key to exist, hence the contains check before
        // it.
        node = &(*node)[key];
    }
    return node;
}

// Writes below node; objects left empty by a removal are removed too, as the hosted tree does.
void WriteBelow(nlohmann::json& node, const std::vector<std::string>& keys, std::size_t depth,
                const nlohmann::json& value) {
    // A plain value in the way gives place to an object: with a = 5, writing 1 to a/b leaves a =
    // {b: 1}.
    if (!node.is_object()) {
        node = nlohmann::json::object();
    }
    const std::string& key = keys[depth];
    if (depth + 1 == keys.size()) {
        if (value.is_null()) {
            node.erase(key);
        } else {
            node[key] = value;
        }
        return;
    }
    // Going on would build the absent branch only to prune it again.
    if (value.is_null() && !node.contains(key)) {
        return;
    }
    nlohmann::json& child = node[key];
    WriteBelow(child, keys, depth + 1, value);
    // The check runs at each level as the recursion returns: removing a/b/c from {a: {b: {c: 1}}}
    // empties b, then a, and leaves the root as {}.
    if (child.is_object() && child.empty()) {
        node.erase(key);
    }
}

// The position of a value in the order of queries: booleans, then numbers, then texts, then the rest.
int TypeRank(const nlohmann::json& value) {
    if (value.is_boolean()) return 1;
    if (value.is_number()) return 2;
    if (value.is_string()) return 3;
    return 4;
}

// A strict order for sorting: type first, then value, then key, so children with equal values
// still have a fixed order. Numbers are compared as doubles, so 2 and 2.0 tie and the key decides.
bool Before(const nlohmann::json& a, const std::string& aKey, const nlohmann::json& b, const std::string& bKey) {
    if (TypeRank(a) != TypeRank(b)) {
        return TypeRank(a) < TypeRank(b);
    }
    if (a.is_number()) {
        double x = a.get<double>();
        double y = b.get<double>();
        return std::tie(x, aKey) < std::tie(y, bKey);
    }
    return std::tie(a, aKey) < std::tie(b, bKey);
}

// Hashes the dumped text, so a node that is written again with the same content keeps its tag.
std::string Etag(const nlohmann::json& value) { return std::to_string(std::hash<std::string>{}(value.dump())); }

}  // namespace

template <class T>
PendingPtr<T> FakeRealtimeDatabase::Queue(
    std::string method, const std::string& path,
    std::function<void(const std::vector<std::string>& keys, Pending<T>& pending)> work) {
    // Logged at the call, before the checks, so requests that are rejected later appear in the
    // list too.
    requests.push_back(method + " " + path);
    auto pending = MakePending<T>();
    queued.push_back([this, pending, method, path, work = std::move(work)] {
        // The checks wait for Poll, so what a test switches between the call and the Poll counts.
        // Their order decides which error wins: path, network, failWith, then refuse, which is
        // asked only when the others pass.
        std::optional<std::vector<std::string>> keys = Keys(path);
        if (!keys) {
            pending->Reject("invalid database path: " + path);
        } else if (!network.HasConnection()) {
            pending->Reject(kNoNetworkError);
        } else if (!failWith.empty()) {
            pending->Reject(failWith);
        } else if (std::string refusal = refuse ? refuse(method, path) : std::string(); !refusal.empty()) {
            pending->Reject(refusal);
        } else {
            work(*keys, *pending);
            // Reads do not use up the count. With loseAnswers at 1, an Increment by 5 on a node
            // holding 10 leaves 15 in the tree but fails; repeated with the same nonempty id, it
            // resolves with the recorded 10 and 15 and adds nothing.
            if (loseAnswers > 0 && method != "GET" && method != "QUERY" && method != "COUNT") {
                --loseAnswers;
                // The provider's own answer is dropped; the caller sees the connection fail.
                auto lost = MakePending<T>();
                lost->Reject("the connection was lost before the answer arrived");
                *pending = *lost;
            }
        }
    });
    return pending;
}

PendingPtr<DataSnapshot> FakeRealtimeDatabase::Get(const std::string& path) {
    return Queue<DataSnapshot>("GET", path, [this](const auto& keys, auto& pending) {
        const nlohmann::json* node = Find(root, keys);
        // An absent node is answered as null, with the tag of null, and not as an error.
        nlohmann::json value = node ? *node : nlohmann::json();
        pending.Resolve({value, Etag(value)});
    });
}

PendingPtr<void> FakeRealtimeDatabase::Set(const std::string& path, const nlohmann::json& value) {
    // The value is captured by copy, because the caller's may be gone by the time Poll runs this.
    // A null value removes the node.
    return Queue<void>("SET", path, [this, value](const auto& keys, auto& pending) {
        WriteBelow(root, keys, 0, value);
        pending.Resolve();
    });
}

PendingPtr<void> FakeRealtimeDatabase::UpdateChildren(const std::string& path, const nlohmann::json& children) {
    return Queue<void>("UPDATE", path, [this, children](const auto& keys, auto& pending) {
        if (!children.is_object()) {
            pending.Reject("the children of an update must be an object");
            return;
        }
        // All keys are checked before the first write, so a bad key leaves the tree untouched
        // instead of half updated.
        for (const auto& [key, value] : children.items()) {
            if (!DatabasePath::IsKey(key)) {
                pending.Reject("invalid database key: " + key);
                return;
            }
        }
        for (const auto& [key, value] : children.items()) {
            // Each child is written from the root, so a null child also prunes the objects it
            // leaves empty above it. Children not named in the update stay as they are.
            std::vector<std::string> childKeys = keys;
            childKeys.push_back(key);
            WriteBelow(root, childKeys, 0, value);
        }
        pending.Resolve();
    });
}

PendingPtr<void> FakeRealtimeDatabase::Remove(const std::string& path) {
    return Queue<void>("REMOVE", path, [this](const auto& keys, auto& pending) {
        // Removing a node that is not there resolves as well.
        WriteBelow(root, keys, 0, nullptr);
        pending.Resolve();
    });
}

PendingPtr<TransactionResult> FakeRealtimeDatabase::RunTransaction(const std::string& path,
                                                                   TransactionFunction function) {
    return Queue<TransactionResult>("TRANSACTION", path, [this, function](const auto& keys, auto& pending) {
        const nlohmann::json* node = Find(root, keys);
        // The value is copied before function runs, once, inside Poll; an absent node is handed
        // over as null.
        nlohmann::json current = node ? *node : nlohmann::json();
        std::optional<nlohmann::json> next = function ? function(current) : std::nullopt;
        // An empty optional aborts and leaves the tree alone. An optional holding a json null is a
        // commit, and it removes the node.
        if (!next) {
            pending.Resolve({false, current});
            return;
        }
        WriteBelow(root, keys, 0, *next);
        pending.Resolve({true, *next});
    });
}

PendingPtr<IncrementResult> FakeRealtimeDatabase::Increment(const std::string& path, std::int64_t by,
                                                         const std::string& id) {
    // A bad id bypasses Queue, so it gives this error whatever the network or failWith say, but it
    // is still logged and still rejected on Poll.
    if (!IsIncrementId(id)) {
        requests.push_back("INCREMENT " + path);
        auto refused = MakePending<IncrementResult>();
        queued.push_back([refused] { refused->Reject("invalid increment id"); });
        return refused;
    }
    return Queue<IncrementResult>("INCREMENT", path, [this, by, id](const auto& keys, auto& pending) {
        // A repeat is known by its id alone; its path and amount are not compared with the first.
        // An empty id is never matched, so such increments apply each time.
        if (auto applied = appliedIncrements.find(id); !id.empty() && applied != appliedIncrements.end()) {
            pending.Resolve(applied->second);
            return;
        }
        const nlohmann::json* node = Find(root, keys);
        // An absent node counts as 0, while a present 1.5 or text is rejected. The id is recorded
        // only after the write, so a rejected increment can be tried again under the same id.
        if (node != nullptr && !node->is_number_integer()) {
            pending.Reject("the node to increment holds no whole number");
            return;
        }
        std::int64_t before = node ? node->get<std::int64_t>() : 0;
        WriteBelow(root, keys, 0, before + by);
        if (!id.empty()) {
            appliedIncrements[id] = {before, before + by};
        }
        pending.Resolve({before, before + by});
    });
}

PendingPtr<std::vector<DataChild>> FakeRealtimeDatabase::QueryLimitToLast(const std::string& path,
                                                                          const std::string& orderByChild,
                                                                          int limit) {
    return Queue<std::vector<DataChild>>(
        "QUERY", path, [this, orderByChild, limit](const auto& keys, auto& pending) {
            std::vector<DataChild> children;
            const nlohmann::json* node = Find(root, keys);
            if (node != nullptr && node->is_object()) {
                for (const auto& [key, value] : node->items()) {
                    // Children without the field are left out, which also lets the sort below read
                    // it from a const json.
                    if (value.is_object() && value.contains(orderByChild)) {
                        children.push_back({key, value});
                    }
                }
            }
            std::sort(children.begin(), children.end(), [&](const DataChild& a, const DataChild& b) {
                return Before(a.value[orderByChild], a.key, b.value[orderByChild], b.key);
            });
            // A limit of 0 or less keeps nothing. With limit 2, values 5, 9, 7 are sorted to 5, 7,
            // 9 and the first is dropped, leaving 7, 9 in ascending order.
            std::size_t keep = static_cast<std::size_t>(std::max(limit, 0));
            if (children.size() > keep) {
                children.erase(children.begin(), children.end() - static_cast<std::ptrdiff_t>(keep));
            }
            pending.Resolve(std::move(children));
        });
}

PendingPtr<std::int64_t> FakeRealtimeDatabase::QueryCountFrom(const std::string& path,
                                                              const std::string& orderByChild, double startAtValue,
                                                              const std::string& startAtKey) {
    return Queue<std::int64_t>(
        "COUNT", path, [this, orderByChild, startAtValue, startAtKey](const auto& keys, auto& pending) {
            std::int64_t count = 0;
            const nlohmann::json* node = Find(root, keys);
            if (node != nullptr && node->is_object()) {
                // The start position itself is included. From value 10 and key "m", the children
                // a: 10, m: 10, z: 10 and b: 12 count as 3, since only a lies before it. Texts
                // rank after numbers, so they count too.
                nlohmann::json start = startAtValue;
                for (const auto& [key, value] : node->items()) {
                    if (value.is_object() && value.contains(orderByChild) &&
                        !Before(value[orderByChild], key, start, startAtKey)) {
                        ++count;
                    }
                }
            }
            pending.Resolve(count);
        });
}

nlohmann::json FakeRealtimeDatabase::Value(const std::string& path) const {
    std::optional<std::vector<std::string>> keys = Keys(path);
    // An invalid path reads as null, just like an absent node.
    const nlohmann::json* node = keys ? Find(root, *keys) : nullptr;
    return node ? *node : nlohmann::json();
}

void FakeRealtimeDatabase::Write(const std::string& path, const nlohmann::json& value) {
    // An invalid path is ignored without an error.
    if (std::optional<std::vector<std::string>> keys = Keys(path)) {
        WriteBelow(root, *keys, 0, value);
    }
}

void FakeRealtimeDatabase::Poll() {
    std::vector<std::function<void()>> due;
    // Completions may send new requests. Those go into the emptied list and wait for the next
    // Poll; adding to the vector being looped over would invalidate the loop.
    due.swap(queued);
    for (auto& complete : due) {
        complete();
    }
}
