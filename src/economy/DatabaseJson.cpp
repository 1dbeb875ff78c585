/*
 * Turns a Database into compact JSON text and back, or gives nothing and a message about the first
 * problem met. ToText searches the whole record for amounts it must refuse before it builds and
 * dumps a tree. FromText parses the text, then fills a blank Database through ReadRecord, which
 * calls one ReadField per table entry; nested records and lists call ReadRecord again, so an inner
 * record passes its own CheckRecord before the outer one does. The JsonReader passed down holds
 * the current path and the failure, while the bool results stop the remaining reads.
 */
#include "economy/DatabaseJson.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>
#include <vector>

#include "economy/JsonReader.h"

// Writing, reading and the check for amounts JSON cannot hold each walk the field tables beside the
// records in Database.h, one overload per kind of field.

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

using namespace SavedField;

// As bounds these two stand for no limit of the field's own: ReadWholeNumber compares with them to
// choose the wording of its message.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// ---- writing -------------------------------------------------------------------------------

template <class Record, class Fields>
OrderedJson WriteRecord(const Record& record, const Fields& fields);

// Whole numbers, amounts, flags and texts are written as they are held.
template <class Record, class Field>
    requires std::same_as<Field, WholeNumberField<Record>> || std::same_as<Field, AmountField<Record>> ||
             std::same_as<Field, FlagField<Record>> || std::same_as<Field, TextField<Record>>
void WriteField(OrderedJson& json, const Record& record, const Field& field) {
    json[field.key] = record.*field.member;
}

// A mark leaves a key only while it is set. The reader takes a missing key as false, so leaving it
// out loses nothing.
template <class Record>
void WriteField(OrderedJson& json, const Record& record, const MarkField<Record>& field) {
    if (record.*field.member) {
        json[field.key] = true;
    }
}

template <class Record, class Enum>
void WriteField(OrderedJson& json, const Record& record, const EnumerationField<Record, Enum>& field) {
    // The save holds the enumerator's number, so renumbering an enum changes what existing saves
    // mean.
    json[field.key] = static_cast<int>(record.*field.member);
}

template <class Record, class Inner, class InnerFields>
void WriteField(OrderedJson& json, const Record& record, const NestedField<Record, Inner, InnerFields>& field) {
    json[field.key] = WriteRecord(record.*field.member, *field.fields);
}

template <class Record, class Element, class ElementFields>
void WriteField(OrderedJson& json, const Record& record,
                const RecordListField<Record, Element, ElementFields>& field) {
    // Starting from an array rather than a null value makes an empty list come out as [], which
    // the reader accepts as a list.
    OrderedJson list = OrderedJson::array();
    list.get_ref<OrderedJson::array_t&>().reserve((record.*field.member).size());
    for (const Element& element : record.*field.member) {
        list.push_back(WriteRecord(element, *field.fields));
    }
    json[field.key] = std::move(list);
}

template <class Record>
void WriteField(OrderedJson& json, const Record& record, const WholeNumberListField<Record>& field) {
    OrderedJson list = OrderedJson::array();
    for (int number : record.*field.member) {
        list.push_back(number);
    }
    json[field.key] = std::move(list);
}

// The comma fold runs in table order and ordered_json keeps insertion order, so the table alone
// decides the order of keys in the text. This definition must stay below the WriteField overloads,
// because its calls find only those declared above it; the declaration at the top lets nested
// records call back here.
template <class Record, class Fields>
OrderedJson WriteRecord(const Record& record, const Fields& fields) {
    OrderedJson json = OrderedJson::object();
    // The table knows the number of keys: one allocation per record rather than one per doubling.
    json.get_ref<OrderedJson::object_t&>().reserve(std::tuple_size_v<Fields>);
    std::apply([&](const auto&... field) { (WriteField(json, record, field), ...); }, fields);
    return json;
}

// ---- amounts that JSON cannot hold -------------------------------------------------------------

template <class Record, class Fields>
std::optional<std::string> FirstUnwritableAmount(const Record& record, const Fields& fields);

// Text for a negative amount where none may be, as the reader words it.
std::string NegativeAmount(double amount) {
    // The library's own number formatting keeps the text the same as in the save: -0.5 gives "must
    // be at least 0, not -0.5".
    return "must be at least 0, not " + OrderedJson(amount).dump();
}

// Only amounts, and the records that hold them, can be other than finite or below zero.
template <class Record, class Field>
std::optional<std::string> UnwritableAmount(const Record&, const Field&) {
    // Chosen only when no more specialized overload below fits the field. A new kind of field that
    // can hold an amount needs its own overload, or its amounts go unchecked.
    return std::nullopt;
}

template <class Record>
std::optional<std::string> UnwritableAmount(const Record& record, const AmountField<Record>& field) {
    double amount = record.*field.member;
    // This must be tested by itself: NaN < 0.0 is false, so NaN would pass the next test, and the
    // library would write it as null, which the reader refuses as not a number.
    if (!std::isfinite(amount)) {
        return std::string(field.key) + " is not a finite number";
    }
    if (field.notNegative && amount < 0.0) {
        return std::string(field.key) + " " + NegativeAmount(amount);
    }
    return std::nullopt;
}

template <class Record, class Inner, class InnerFields>
std::optional<std::string> UnwritableAmount(const Record& record,
                                            const NestedField<Record, Inner, InnerFields>& field) {
    std::optional<std::string> inner = FirstUnwritableAmount(record.*field.member, *field.fields);
    // The inner parentheses make a std::string first; key + "." alone would try to add two
    // character pointers. An inner "cash is not a finite number" under the key elevator becomes
    // "elevator.cash is not a finite number".
    return inner ? std::optional<std::string>(field.key + ("." + *inner)) : std::nullopt;
}

template <class Record, class Element, class ElementFields>
std::optional<std::string> UnwritableAmount(const Record& record,
                                            const RecordListField<Record, Element, ElementFields>& field) {
    const std::vector<Element>& list = record.*field.member;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::optional<std::string> inner = FirstUnwritableAmount(list[i], *field.fields)) {
            // Each level puts its own part in front as the calls return, so a bad amount in the
            // third branch of the first world reads "restaurant[0].kitchen[2].cash is not a finite
            // number".
            return field.key + ("[" + std::to_string(i) + "]." + *inner);
        }
    }
    return std::nullopt;
}

// What is wrong with the first amount in table order that is not finite or is negative where it
// may not be, its path first; nothing when all can be written.
template <class Record, class Fields>
std::optional<std::string> FirstUnwritableAmount(const Record& record, const Fields& fields) {
    std::optional<std::string> found;
    // Each step stores its result in found, and the || fold stops at the first one that holds a
    // message. When none does, found ends as the last empty result.
    std::apply([&](const auto&... field) { (void)((found = UnwritableAmount(record, field)) || ...); }, fields);
    return found;
}

// ---- reading -------------------------------------------------------------------------------
//
// A missing key leaves its member zero, false or empty (a missing nested record blanks each of its
// fields); a present value must have its field's type and range, and the first that has not ends
// the read with the field's path: "restaurant[0].kitchen[2].level must be at least 1, not -3".

template <class Record, class Fields>
bool ReadRecord(JsonReader& in, const Json& object, Record& record, const Fields& fields);

// Blanks out; when key is present, enters it in the path while read checks and takes the value.
template <class T, class ReadValue>
bool ReadPresent(JsonReader& in, const Json& object, const char* key, T& out, ReadValue read) {
    // Blanking comes before the lookup, so neither a missing key nor a refused value leaves the
    // struct's default behind: FreeCoinData::free starts true but reads as false without its key.
    out = T{};
    const Json* value = JsonReader::Find(object, key);
    if (value == nullptr) {
        return true;
    }
    // The scope must outlive the call to read, since a failure reported in there takes its path
    // from the scopes open at that moment.
    JsonReader::Scope scope(in, key);
    return read(*value);
}

// Checks in 64 bits and narrows last, leaving out untouched on failure. Both bounds are inclusive.
bool ReadWholeNumber(JsonReader& in, const Json& value, int& out, int minimum, int maximum) {
    std::optional<std::int64_t> number = JsonReader::WholeNumber(value);
    if (!number) {
        return in.Fail("must be a whole number");
    }
    if (*number < minimum || *number > maximum) {
        std::string shown = value.dump();
        // Three wordings: with no limits 3000000000 gives "3000000000 is outside the 32-bit
        // range", with only a minimum of 1 the value -3 gives "must be at least 1, not -3", and
        // for a BarrierState 3 gives "must be from 0 to 2, not 3".
        return in.Fail(minimum == kIntMin && maximum == kIntMax ? shown + " is outside the 32-bit range"
                       : maximum == kIntMax ? "must be at least " + std::to_string(minimum) + ", not " + shown
                                            : "must be from " + std::to_string(minimum) + " to " +
                                                  std::to_string(maximum) + ", not " + shown);
    }
    out = static_cast<int>(*number);
    return true;
}

template <class Record>
bool ReadField(JsonReader& in, const Json& object, Record& record, const WholeNumberField<Record>& field) {
    int& out = record.*field.member;
    return ReadPresent(in, object, field.key, out,
                       [&](const Json& value) { return ReadWholeNumber(in, value, out, field.minimum, kIntMax); });
}

template <class Record, class Enum>
bool ReadField(JsonReader& in, const Json& object, Record& record, const EnumerationField<Record, Enum>& field) {
    // The number is read into an int and cast afterwards, so the enum only ever receives 0 or a
    // number up to field.last. It is still 0 after a missing key or a failed read.
    int number = 0;
    bool read = ReadPresent(in, object, field.key, number, [&](const Json& value) {
        return ReadWholeNumber(in, value, number, 0, static_cast<int>(field.last));
    });
    record.*field.member = static_cast<Enum>(number);
    return read;
}

template <class Record>
bool ReadField(JsonReader& in, const Json& object, Record& record, const AmountField<Record>& field) {
    double& out = record.*field.member;
    return ReadPresent(in, object, field.key, out, [&](const Json& value) {
        // Whole numbers pass as well, so an amount saved as 5 reads as 5.0.
        if (!value.is_number()) {
            return in.Fail("must be a number");
        }
        out = value.get<double>();
        if (!std::isfinite(out)) {
            return in.Fail("must be a finite number");
        }
        // Fail is reached only when the field forbids negatives and the amount is below zero; its
        // result is then the result of the read.
        return !field.notNegative || out >= 0.0 || in.Fail(NegativeAmount(out));
    });
}

template <class Record>
bool ReadField(JsonReader& in, const Json& object, Record& record, const FlagField<Record>& field) {
    bool& out = record.*field.member;
    return ReadPresent(in, object, field.key, out, [&](const Json& value) {
        if (!value.is_boolean()) {
            return in.Fail("must be true or false");
        }
        out = value.get<bool>();
        return true;
    });
}

template <class Record>
bool ReadField(JsonReader& in, const Json& object, Record& record, const MarkField<Record>& field) {
    // A mark is read as a plain flag, so an explicit false is accepted although the writer leaves
    // that key out. The flag overload has to stand above this one to be found.
    return ReadField(in, object, record, FlagField<Record>{field.key, field.member});
}

template <class Record>
bool ReadField(JsonReader& in, const Json& object, Record& record, const TextField<Record>& field) {
    std::string& out = record.*field.member;
    return ReadPresent(in, object, field.key, out, [&](const Json& value) {
        if (!value.is_string()) {
            return in.Fail("must be a text");
        }
        out = value.get_ref<const std::string&>();
        return true;
    });
}

template <class Record, class Inner, class InnerFields>
bool ReadField(JsonReader& in, const Json& object, Record& record,
               const NestedField<Record, Inner, InnerFields>& field) {
    // A missing record is read as an empty object instead of being reset with Inner{}: that way
    // ReadRecord blanks every inner field, where Inner{} would bring back struct defaults such as
    // free = true.
    static const Json kEmptyObject = Json::object();
    const Json* value = JsonReader::Find(object, field.key);
    if (value == nullptr) {
        return ReadRecord(in, kEmptyObject, record.*field.member, *field.fields);
    }
    JsonReader::Scope scope(in, field.key);
    if (!value->is_object()) {
        return in.Fail("must be an object");
    }
    return ReadRecord(in, *value, record.*field.member, *field.fields);
}

template <class Record, class Element, class ElementFields>
bool ReadField(JsonReader& in, const Json& object, Record& record,
               const RecordListField<Record, Element, ElementFields>& field) {
    std::vector<Element>& out = record.*field.member;
    return ReadPresent(in, object, field.key, out, [&](const Json& value) {
        if (!value.is_array()) {
            return in.Fail("must be a list");
        }
        // ReadPresent has just emptied the list, so these are new elements holding struct
        // defaults, and ReadRecord then sets each field in the table, present or not.
        out.resize(value.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            JsonReader::Scope element(in, i);
            if (!value[i].is_object()) {
                return in.Fail("must be an object");
            }
            // The message was recorded further down with its full path, so only the false is
            // passed up.
            if (!ReadRecord(in, value[i], out[i], *field.fields)) {
                return false;
            }
        }
        return true;
    });
}

template <class Record>
bool ReadField(JsonReader& in, const Json& object, Record& record, const WholeNumberListField<Record>& field) {
    std::vector<int>& out = record.*field.member;
    return ReadPresent(in, object, field.key, out, [&](const Json& value) {
        if (!value.is_array()) {
            return in.Fail("must be a list");
        }
        // The list keeps its order and duplicates as saved; only the type and the 32-bit range of
        // each number are checked.
        out.resize(value.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            JsonReader::Scope element(in, i);
            if (!ReadWholeNumber(in, value[i], out[i], kIntMin, kIntMax)) {
                return false;
            }
        }
        return true;
    });
}

// The rules that span fields of one record, checked once its fields are read. Most records have none.
template <class Record>
bool CheckRecord(JsonReader&, const Record&) {
    return true;
}

// The hub seats an assigned branch fairy on branch kitchenFloor without asking again.
bool CheckRecord(JsonReader& in, const Restaurant& world) {
    // With two branches, kitchenFloor 0 and 1 pass and 2 is refused. Fairies that are unassigned
    // or stationed elsewhere are skipped, whatever floor they carry. A missing kitchenFloor counts
    // as 0, so an assigned branch fairy in a world with no branches is refused too.
    for (std::size_t i = 0; i < world.profile.size(); ++i) {
        const ManagerProfile& profile = world.profile[i];
        if (profile.assign && profile.location == Location::Kitchen &&
            static_cast<std::size_t>(profile.kitchenFloor) >= world.kitchen.size()) {
            return in.Fail("profile[" + std::to_string(i) + "].kitchenFloor " + std::to_string(profile.kitchenFloor) +
                           " names no branch; there are " + std::to_string(world.kitchen.size()));
        }
    }
    return true;
}

bool CheckRecord(JsonReader& in, const Database& database) {
    // A missing restaurant key has left the list empty, so a save of just {} gets through every
    // field and is refused here.
    if (database.restaurant.empty()) {
        return in.Fail("restaurant must hold at least one world");
    }
    // The sign is tested first, so the cast to size_t only sees numbers from 0 up.
    if (database.targetRestaurant < 0 ||
        static_cast<std::size_t>(database.targetRestaurant) >= database.restaurant.size()) {
        return in.Fail("targetRestaurant " + std::to_string(database.targetRestaurant) + " names no world; there are " +
                       std::to_string(database.restaurant.size()));
    }
    return true;
}

template <class Record, class Fields>
bool ReadRecord(JsonReader& in, const Json& object, Record& record, const Fields& fields) {
    // The && fold reads in table order and stops at the first failure, leaving later fields as
    // they were. CheckRecord waits for all of them because it compares fields with one another,
    // such as profile with kitchen.
    bool read = std::apply(
        [&](const auto&... field) { return (ReadField(in, object, record, field) && ...); }, fields);
    return read && CheckRecord(in, record);
}

}  // namespace

std::optional<std::string> DatabaseJson::ToText(const Database& database, std::string* error) {
    // This has to come before the dump, which would write a non-finite amount as null without
    // reporting anything.
    if (std::optional<std::string> problem = FirstUnwritableAmount(database, kDatabaseFields)) {
        if (error) {
            *error = *problem;
        }
        return std::nullopt;
    }
    // An indent of -1 puts everything on one line, and false leaves non-ASCII characters
    // unescaped. With replace, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw.
    return WriteRecord(database, kDatabaseFields).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<Database> DatabaseJson::FromText(const std::string& text, std::string* error) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& failure) {
        // The library's base exception also covers numbers too large for a double, such as 1e999,
        // which parse throws as out of range rather than as a syntax error.
        if (error) {
            *error = std::string("not JSON: ") + failure.what();
        }
        return std::nullopt;
    }
    JsonReader in(" ");
    Database database;
    // Text such as [1, 2] is valid JSON but has no keys to look up, so it is refused before any
    // field is read.
    if (!json.is_object()) {
        in.Fail("the save must be a JSON object");
    } else {
        ReadRecord(in, json, database, kDatabaseFields);
    }
    // Both branches above report through the reader, so one test covers them and ReadRecord's
    // result can be ignored. The partly filled database is dropped here.
    if (in.Failed()) {
        if (error) {
            *error = in.Error();
        }
        return std::nullopt;
    }
    return database;
}
