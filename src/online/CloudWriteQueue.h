#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class PreferenceStore;

// One write for the cloud database that has not reached it yet.
struct CloudWrite {
    enum class Kind { Set, Increment };

    Kind kind = Kind::Set;
    // The account the write was made for; empty when the device knew of none (the next one
    // signed in takes it).
    std::string uid;
    // The database path; CloudWriteQueue::kOwnUid in it stands for the uid of the account it goes
    // out under.
    std::string path;
    // The value of a Set.
    nlohmann::json value;
    // The amount and the exactly-once id of an Increment.
    std::int64_t by = 0;
    std::string id;
    // Its place in the queue: unique, growing.
    std::uint64_t seq = 0;
};

// The writes and increments made while the cloud could not be reached, kept in the preference
// store so that they survive a restart, and handed out in the order they were made. A later write
// of a path takes the place of the earlier one still waiting (it keeps the earlier one's place, so
// that what was ordered after it still comes after it); increments are each kept.
//
// Stored under kStoreKey as JSON text:
//   {"next": 7, "entries": [
//     {"seq": 5, "kind": "set", "uid": "Ab3...", "path": "users/$uid/totaltrees", "value": 2.7},
//     {"seq": 6, "kind": "increment", "uid": "Ab3...", "path": "Trees/treecount", "by": 2,
//      "id": "9f0c...32 hex digits"}]}
// A text that does not read as this is kept aside under kDamagedKey (or kDamagedKey-2, ... beside an
// earlier copy) and the queue starts empty.
class CloudWriteQueue {
public:
    static constexpr const char* kStoreKey = "CloudWriteQueue";
    static constexpr const char* kDamagedKey = "CloudWriteQueue.damaged";
    // Stands for the sending account's uid in a path; "$" is never part of a database key.
    static constexpr const char* kOwnUid = "$uid";

    // Reads the queue kept in store; a null store keeps it in memory only.
    explicit CloudWriteQueue(PreferenceStore* store = nullptr);

    // Reads the stored queue again, replacing what is held.
    void Load();

    // Queues a write of value at path; answers its place.
    std::uint64_t Set(const std::string& uid, const std::string& path, const nlohmann::json& value);
    // Queues an addition of by at path with a fresh id; answers its place.
    std::uint64_t Increment(const std::string& uid, const std::string& path, std::int64_t by);

    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
    const std::vector<CloudWrite>& Entries() const { return entries; }
    // True while the entry at place seq is still waiting.
    bool Holds(std::uint64_t seq) const;
    // True while an entry of uid (or of no account) is waiting.
    bool HoldsFor(const std::string& uid) const;

    // Takes the entry at place seq out once it reached the cloud or was refused for good.
    void Remove(std::uint64_t seq);
    // Takes out every entry made for uid.
    void RemoveFor(const std::string& uid);

    // The path of entry with kOwnUid replaced by uid.
    static std::string PathFor(const CloudWrite& entry, const std::string& uid);
    // A fresh id for an increment: 32 random hexadecimal digits.
    static std::string NewId();

private:
    void Save();

    PreferenceStore* store;
    // False while an unreadable stored queue could not be kept aside: it is then never overwritten.
    bool storable = true;
    std::vector<CloudWrite> entries;
    std::uint64_t next = 1;
};
