/*
 * Holds typed values in an ordered map and gives them back by key and type. The typed getters go
 * through Find, which hides an entry recorded with another type, and then check what the value
 * really holds; the setters all end in SetStored. Absent, mistyped and out-of-range values give
 * the caller's fallback, not an error.
 */
#include "platform/store/MemoryPreferenceStore.h"

#include <spdlog/spdlog.h>

#include <limits>

// The pointer leads into the map, so it must not be kept past a write or delete of that key.
const StoredValue* MemoryPreferenceStore::Find(const std::string& key, int type) const {
    auto found = values_.find(key);
    return found != values_.end() && found->second.type == type ? &found->second : nullptr;
}

bool MemoryPreferenceStore::HasKey(const std::string& key) const { return values_.contains(key); }

std::string MemoryPreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    const StoredValue* stored = Find(key, StoredValue::kText);
    // SetStored accepts a type that disagrees with its value, so the value is checked too; a text
    // recorded as an integer, or the reverse, gives the fallback.
    const std::string* text = stored ? std::get_if<std::string>(&stored->value) : nullptr;
    return text ? *text : fallback;
}

int MemoryPreferenceStore::GetInt(const std::string& key, int fallback) const {
    const StoredValue* stored = Find(key, StoredValue::kInteger);
    const std::int64_t* integer = stored ? std::get_if<std::int64_t>(&stored->value) : nullptr;
    // An integer such as 3000000000 does not fit an int and gives the fallback instead of a
    // wrapped number.
    if (integer == nullptr || *integer < std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(*integer);
}

float MemoryPreferenceStore::GetFloat(const std::string& key, float fallback) const {
    const StoredValue* stored = Find(key, StoredValue::kReal);
    const double* real = stored ? std::get_if<double>(&stored->value) : nullptr;
    // SetFloat widened the float to a double without loss, so narrowing gives the same float back.
    return real ? static_cast<float>(*real) : fallback;
}

std::optional<StoredValue> MemoryPreferenceStore::GetStored(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) {
    return SetStored(key, {StoredValue::kText, value});
}

bool MemoryPreferenceStore::SetInt(const std::string& key, int value) {
    return SetStored(key, {StoredValue::kInteger, std::int64_t{value}});
}

bool MemoryPreferenceStore::SetFloat(const std::string& key, float value) {
    return SetStored(key, {StoredValue::kReal, static_cast<double>(value)});
}

bool MemoryPreferenceStore::SetStored(const std::string& key, const StoredValue& value) {
    // Tested before the map is touched, so a refused write leaves the old value.
    if (failWrites) {
        spdlog::error("Preference store refused to write {0}", key);
        return false;
    }
    values_.insert_or_assign(key, value);
    return true;
}

bool MemoryPreferenceStore::DeleteKey(const std::string& key) {
    if (failWrites) {
        spdlog::error("Preference store refused to delete {0}", key);
        return false;
    }
    // Deleting an absent key counts as success.
    values_.erase(key);
    return true;
}
