/*
 * Collects the names of unset fields, in the order they are checked.
 */
#include "platform/engine/Wiring.h"

Wiring& Wiring::Need(const char* field, bool wired) {
    if (!wired) {
        missingFields.emplace_back(field);
    }
    return *this;
}
