#include "platform/store/MemoryPreferenceStore.h"

#include <spdlog/spdlog.h>

namespace {

template <class T>
T Get(const std::map<std::string, MemoryPreferenceStore::Value>& values, const std::string& key, T fallback) {
    auto found = values.find(key);
    if (found == values.end()) {
        return fallback;
    }
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : fallback;
}

}  // namespace

bool MemoryPreferenceStore::HasKey(const std::string& key) const { return values_.contains(key); }

std::string MemoryPreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    return Get(values_, key, fallback);
}

int MemoryPreferenceStore::GetInt(const std::string& key, int fallback) const { return Get(values_, key, fallback); }

float MemoryPreferenceStore::GetFloat(const std::string& key, float fallback) const {
    return Get(values_, key, fallback);
}

bool MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) { return Set(key, value); }

bool MemoryPreferenceStore::SetInt(const std::string& key, int value) { return Set(key, value); }

bool MemoryPreferenceStore::SetFloat(const std::string& key, float value) { return Set(key, value); }

bool MemoryPreferenceStore::DeleteKey(const std::string& key) {
    if (failWrites) {
        spdlog::error("Preference store refused to delete {0}", key);
        return false;
    }
    values_.erase(key);
    return true;
}

bool MemoryPreferenceStore::Set(const std::string& key, Value value) {
    if (failWrites) {
        spdlog::error("Preference store refused to write {0}", key);
        return false;
    }
    values_.insert_or_assign(key, std::move(value));
    return true;
}
