#pragma once

#include <string>

// A persistent key-value store of texts, integers and floats: the small lasting values of the game
// and the saved record. Each write is durable and atomic: after a crash a key holds its old or its new value.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    // The stored value, or fallback when the key is absent or holds another type.
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;

    // False when the value could not be stored; the reason is logged and the old value stays.
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetFloat(const std::string& key, float value) = 0;
    virtual bool DeleteKey(const std::string& key) = 0;
};
