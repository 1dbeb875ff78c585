/*
 * Turns a mangled type name into a readable one and cuts off the namespaces in front of it.
 */
#include "platform/engine/TypeName.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the raw name is used in its place.
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // The last "::" outside template brackets separates the namespaces from the class name.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            // For "game::Pool<a::B>" start ends at 6; the "::" inside the brackets is met at depth
            // 1 and passed over.
            start = i + 2;
            ++i;
        }
    }
    return full.substr(start);
}
