#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// A value exactly as a store holds it, even one that no typed read gives back (bytes stored as a
// blob, an integer wider than int, a value whose type differs from the type written beside it):
// what a backup copies, so that it keeps what was there byte for byte.
struct StoredValue {
    // The type recorded beside the value by the write that made it.
    static constexpr int kText = 0;
    static constexpr int kInteger = 1;
    static constexpr int kReal = 2;

    // Bytes kept as they are, with no text encoding.
    struct Blob {
        std::string bytes;
        bool operator==(const Blob&) const = default;
    };

    int type = kText;
    std::variant<std::string, std::int64_t, double, Blob> value;

    bool operator==(const StoredValue&) const = default;
};

// A persistent key-value store of texts, integers and floats: the small lasting values of the game
// and the saved record. Each write is durable and atomic: after a crash a key holds its old or its new value.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // True when the key holds anything, including a value no typed read gives back.
    virtual bool HasKey(const std::string& key) const = 0;
    // The stored value, or fallback when the key is absent or holds another type.
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
    // What the key holds, whatever its type; nothing when the key is absent.
    virtual std::optional<StoredValue> GetStored(const std::string& key) const = 0;

    // False when the value could not be stored; the reason is logged and the old value stays.
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetFloat(const std::string& key, float value) = 0;
    // Stores the value with its recorded type as it is, so that GetStored gives back an equal one.
    virtual bool SetStored(const std::string& key, const StoredValue& value) = 0;
    virtual bool DeleteKey(const std::string& key) = 0;

    // Where the store's earlier file was kept when it was found damaged at open and a new store
    // was started in its place; empty when the store opened as it was.
    virtual std::string DamagedFileKeptAs() const = 0;
};
