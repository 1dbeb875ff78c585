/*
 * Holds the waiting cloud writes in a vector and, after each change, stores the whole of it as
 * JSON together with the next sequence number. Set and Increment add entries; a sender reads them
 * from the front and calls Remove with the seq once an entry is settled. Loading accepts the
 * stored text only as a whole, so one bad entry sets all of it aside.
 */
#include "online/CloudWriteQueue.h"

#include <algorithm>
#include <random>

#include "platform/engine/Log.h"
#include "platform/store/KeepAside.h"
#include "platform/store/PreferenceStore.h"

namespace {

// Writes just the fields that belong to the kind. FromJson requires the same ones, so the two must
// change together.
nlohmann::json ToJson(const CloudWrite& entry) {
    nlohmann::json out = {{"seq", entry.seq}, {"uid", entry.uid}, {"path", entry.path}};
    if (entry.kind == CloudWrite::Kind::Set) {
        out["kind"] = "set";
        out["value"] = entry.value;
    } else {
        out["kind"] = "increment";
        out["by"] = entry.by;
        out["id"] = entry.id;
    }
    return out;
}

// An unknown kind or a missing field answers false, which makes Load treat the whole text as
// damaged. The entry may be partly filled by then, so the caller must discard it.
bool FromJson(const nlohmann::json& in, CloudWrite* entry) {
    if (!in.is_object()) return false;
    auto seq = in.find("seq");
    auto kind = in.find("kind");
    auto uid = in.find("uid");
    auto path = in.find("path");
    // Types are checked before get, which throws on a mismatch. A seq of -1 or 2.5 is refused, as
    // neither is an unsigned integer.
    if (seq == in.end() || !seq->is_number_unsigned() || kind == in.end() || !kind->is_string() || uid == in.end() ||
        !uid->is_string() || path == in.end() || !path->is_string() || path->get<std::string>().empty()) {
        return false;
    }
    entry->seq = seq->get<std::uint64_t>();
    entry->uid = uid->get<std::string>();
    entry->path = path->get<std::string>();
    if (*kind == "set") {
        auto value = in.find("value");
        if (value == in.end()) return false;
        entry->kind = CloudWrite::Kind::Set;
        entry->value = *value;
        return true;
    }
    if (*kind == "increment") {
        auto by = in.find("by");
        auto id = in.find("id");
        if (by == in.end() || !by->is_number_integer() || id == in.end() || !id->is_string() ||
            id->get<std::string>().empty()) {
            return false;
        }
        entry->kind = CloudWrite::Kind::Increment;
        entry->by = by->get<std::int64_t>();
        entry->id = id->get<std::string>();
        return true;
    }
    return false;
}

}  // namespace

CloudWriteQueue::CloudWriteQueue(PreferenceStore* store) : store(store) { Load(); }

void CloudWriteQueue::Load() {
    entries.clear();
    next = 1;
    storable = true;
    if (store == nullptr || !store->HasKey(kStoreKey)) return;
    std::string text = store->GetString(kStoreKey);
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so ends in the damaged branch.
    nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
    std::vector<CloudWrite> read;
    bool whole = stored.is_object() && stored.contains("entries") && stored["entries"].is_array() &&
                 stored.contains("next") && stored["next"].is_number_unsigned();
    if (whole) {
        for (const auto& item : stored["entries"]) {
            CloudWrite entry;
            if (!FromJson(item, &entry)) {
                whole = false;
                break;
            }
            read.push_back(std::move(entry));
        }
    }
    if (!whole) {
        // Kept as it was, so that nothing it held is lost to a later save; where it cannot be copied it
        // stays in place and this run stores no queue over it.
        std::optional<std::string> aside = KeepAside(*store, kStoreKey, kDamagedKey);
        if (!aside) {
            storable = false;
            Log::Get().error("The queue of cloud writes could not be read nor kept aside; it is left under {0} and this "
                             "run's writes wait in memory only",
                             kStoreKey);
            return;
        }
        Log::Get().error("The queue of cloud writes could not be read; it is kept under {0}", *aside);
        // Removed only once the copy exists; left in place, the next Load would set the same text
        // aside again.
        store->DeleteKey(kStoreKey);
        return;
    }
    entries = std::move(read);
    next = stored["next"].get<std::uint64_t>();
    // Keeps seq unique if the stored next lags behind: with next 5 and an entry of seq 6, next
    // becomes 7.
    for (const CloudWrite& entry : entries) next = std::max(next, entry.seq + 1);
}

std::uint64_t CloudWriteQueue::Set(const std::string& uid, const std::string& path, const nlohmann::json& value) {
    std::uint64_t seq = next++;
    auto same = std::find_if(entries.begin(), entries.end(), [&](const CloudWrite& entry) {
        return entry.kind == CloudWrite::Kind::Set && entry.uid == uid && entry.path == path;
    });
    if (same != entries.end()) {
        same->value = value;
        // The entry keeps its position but takes the new seq. A sender that copied the old value
        // still holds the old seq, so its Remove finds nothing and the newer value goes out too.
        // Numbers therefore need not rise from front to back: after Sets 1 and 2, a new Set of the
        // first path leaves 3, 2.
        same->seq = seq;
    } else {
        CloudWrite entry;
        entry.uid = uid;
        entry.path = path;
        entry.value = value;
        entry.seq = seq;
        entries.push_back(std::move(entry));
    }
    Save();
    return seq;
}

std::uint64_t CloudWriteQueue::Increment(const std::string& uid, const std::string& path, std::int64_t by) {
    CloudWrite entry;
    entry.kind = CloudWrite::Kind::Increment;
    entry.uid = uid;
    entry.path = path;
    entry.by = by;
    entry.id = NewId();
    entry.seq = next++;
    entries.push_back(std::move(entry));
    Save();
    return entries.back().seq;
}

bool CloudWriteQueue::Holds(std::uint64_t seq) const {
    return std::any_of(entries.begin(), entries.end(), [seq](const CloudWrite& entry) { return entry.seq == seq; });
}

bool CloudWriteQueue::HoldsFor(const std::string& uid) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CloudWrite& entry) { return entry.uid.empty() || entry.uid == uid; });
}

void CloudWriteQueue::Remove(std::uint64_t seq) {
    auto before = entries.size();
    std::erase_if(entries, [seq](const CloudWrite& entry) { return entry.seq == seq; });
    if (entries.size() != before) Save();
}

void CloudWriteQueue::RemoveFor(const std::string& uid) {
    auto before = entries.size();
    std::erase_if(entries, [&](const CloudWrite& entry) { return entry.uid == uid; });
    if (entries.size() != before) Save();
}

std::string CloudWriteQueue::PathFor(const CloudWrite& entry, const std::string& uid) {
    std::string path = entry.path;
    const std::string own = kOwnUid;
    // With uid "Ab3", "users/$uid/totaltrees" becomes "users/Ab3/totaltrees". The uid must not
    // contain the placeholder itself, or the search would find it again without end.
    for (std::size_t at; (at = path.find(own)) != std::string::npos;) path.replace(at, own.size(), uid);
    return path;
}

std::string CloudWriteQueue::NewId() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = random();
        // Each 64-bit draw gives 16 digits, four bits at a time from the lowest, so two draws make
        // the 32.
        for (int i = 0; i < 16; ++i, bits >>= 4) id += kDigits[bits & 0xf];
    }
    return id;
}

void CloudWriteQueue::Save() {
    if (store == nullptr || !storable) return;
    nlohmann::json list = nlohmann::json::array();
    for (const CloudWrite& entry : entries) list.push_back(ToJson(entry));
    nlohmann::json stored = {{"next", next}, {"entries", list}};
    // A failed save changes nothing in memory, and the next change tries to store the whole queue
    // again.
    if (!store->SetString(kStoreKey, stored.dump())) {
        Log::Get().error("The queue of cloud writes could not be stored; {0} writes wait in memory only", entries.size());
    }
}
