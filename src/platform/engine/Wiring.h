#pragma once

#include <string>
#include <vector>

// The references a controller needs from its scene builder. A controller lists them in
// RequiredFields; the engine asks once, when the controller wakes, and logs each one left unset,
// because a forgotten reference otherwise shows nothing and fails nowhere.
class Wiring {
public:
    // Records `field` as missing when `reference` is null.
    template <class T>
    Wiring& Need(const char* field, const T* reference) {
        return Need(field, reference != nullptr);
    }
    // For references that are not pointers: templates, callbacks, lists that must not be empty.
    Wiring& Need(const char* field, bool wired);

    const std::vector<std::string>& missing() const { return missingFields; }

private:
    std::vector<std::string> missingFields;
};

// The text of the log line for a field left unset; scene tests look for it.
inline constexpr const char* kNotWired = "is not wired";
