#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The part every reader of the game's JSON files shares: the path of the value being read
// ("kitchen.bonus[1].level") and the first fault found there. A reader stops at that fault, and its
// text names the field, so whoever wrote the file sees at once which value to fix.
class JsonReader {
public:
    // separator stands between the path and the problem in the error text.
    explicit JsonReader(std::string separator) : separator_(std::move(separator)) {}

    // Enters a key or a list index for as long as it lives; the key must outlive the scope.
    class Scope {
    public:
        Scope(JsonReader& reader, const char* key) : reader_(reader) { reader_.path_.push_back({key, 0}); }
        Scope(JsonReader& reader, std::size_t index) : reader_(reader) { reader_.path_.push_back({nullptr, index}); }
        ~Scope() { reader_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonReader& reader_;
    };

    bool Failed() const { return !error_.empty(); }

    // The first fault with its path; empty while there is none.
    const std::string& Error() const { return error_; }

    // Keeps problem, after the path being read, unless a fault is kept already; always false, so a
    // reader can end with return Fail(...).
    bool Fail(const std::string& problem);

    // The value under key in object, or nullptr.
    static const nlohmann::json* Find(const nlohmann::json& object, const char* key);

    // value as a whole number, with any number past 32 bits kept past them; nothing when value is
    // not a whole number (a fraction, 1e12, a text).
    static std::optional<std::int64_t> WholeNumber(const nlohmann::json& value);

    // Whether number fits an int.
    static bool Within32Bits(std::int64_t number);

private:
    // A key, or a list index when key is null.
    struct Segment {
        const char* key;
        std::size_t index;
    };

    std::string PathText() const;

    std::string separator_;
    std::vector<Segment> path_;
    std::string error_;
};
