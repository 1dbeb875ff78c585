#pragma once

#include <optional>
#include <string>

class PreferenceStore;

// Copies what `key` holds, byte for byte and with its recorded type, to `aside`, or to "aside-2",
// "aside-3"... when an earlier copy is there, so that no copy is ever overwritten. Answers the key
// the copy went under; nothing when `key` is absent or the store refused the copy. `key` itself is
// left as it is: a caller that could not keep it aside must not overwrite it.
std::optional<std::string> KeepAside(PreferenceStore& store, const std::string& key, const std::string& aside);
