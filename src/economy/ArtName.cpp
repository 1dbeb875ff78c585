/*
 * Cuts one trailing ".svg"; a name that is nothing but the suffix stays whole.
 */
#include "economy/ArtName.h"

#include <string_view>

std::string ArtName(std::string file) {
    constexpr std::string_view kSuffix = ".svg";
    if (file.size() > kSuffix.size() && file.ends_with(kSuffix)) {
        file.resize(file.size() - kSuffix.size());
    }
    return file;
}
