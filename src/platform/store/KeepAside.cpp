/*
 * Copies a stored value to the first free name, reading it whole before anything is written.
 */
#include "platform/store/KeepAside.h"

#include "platform/store/PreferenceStore.h"

std::optional<std::string> KeepAside(PreferenceStore& store, const std::string& key, const std::string& aside) {
    std::optional<StoredValue> stored = store.GetStored(key);
    if (!stored) {
        return std::nullopt;
    }
    std::string copy = aside;
    // With aside and aside-2 taken, the pass with n at 3 settles on aside-3.
    for (int n = 2; store.HasKey(copy); ++n) {
        copy = aside + "-" + std::to_string(n);
    }
    if (!store.SetStored(copy, *stored)) {
        return std::nullopt;
    }
    return copy;
}
