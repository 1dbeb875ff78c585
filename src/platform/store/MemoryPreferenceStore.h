#pragma once

#include <map>
#include <string>

#include "platform/store/PreferenceStore.h"

// A preference store held in memory: the store of tests, and the read cache of the durable store.
class MemoryPreferenceStore : public PreferenceStore {
public:
    // One stored value with its recorded type; a read of another type gives the fallback.
    using Value = StoredValue;

    // When true every write is refused and logged, as a full disk would; lets tests see how callers cope.
    bool failWrites = false;
    // What DamagedFileKeptAs reports; lets tests act as a store that replaced a damaged file.
    std::string damagedFileKeptAs;

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::optional<StoredValue> GetStored(const std::string& key) const override;

    bool SetString(const std::string& key, const std::string& value) override;
    bool SetInt(const std::string& key, int value) override;
    bool SetFloat(const std::string& key, float value) override;
    bool SetStored(const std::string& key, const StoredValue& value) override;
    bool DeleteKey(const std::string& key) override;

    std::string DamagedFileKeptAs() const override { return damagedFileKeptAs; }

    // Every key with its value, in key order.
    const std::map<std::string, Value>& values() const { return values_; }

private:
    const StoredValue* Find(const std::string& key, int type) const;

    std::map<std::string, Value> values_;
};
