#pragma once

#include <optional>
#include <string>

#include "economy/Database.h"

// The save record as JSON text: the exact keys in their order, doubles that read back bit for bit,
// and a reader that refuses any text the game could not play safely. Both walk the field tables
// beside the records in economy/Database.h.
class DatabaseJson {
public:
    // The text of database; nothing, with *error naming the field, when an amount is not a finite
    // number (JSON has no way to hold it) or is a held amount below zero, so the text would not read back.
    static std::optional<std::string> ToText(const Database& database, std::string* error);

    // Reads a save. Unknown keys are ignored and a missing key leaves its field zero, false or empty;
    // a present value must have its field's type and range: whole numbers within 32 bits, finite
    // amounts (held ones not negative), levels of at least 1, floors and counts not negative, enumerations within their
    // members, at least one world, and targetRestaurant naming one of them. Nothing, with *error
    // naming the field and the fault, when the text breaks any of that.
    static std::optional<Database> FromText(const std::string& text, std::string* error);
};
