#pragma once

#include <limits>
#include <string>
#include <vector>

// The kinds of field a saved record holds. A record is described once, as a std::tuple of these
// beside its struct, in the order its keys are written; the save's writer, its reader and its check
// for amounts that cannot be written all walk that one description. Each field names its key, the
// member that holds it and the rule a value read back must meet.
namespace SavedField {

// A whole number within 32 bits and at least minimum.
template <class Record>
struct WholeNumberField {
    const char* key;
    int Record::*member;
    int minimum;
};

// An amount: a finite double (not below zero when notNegative), written so that it reads back bit for bit.
template <class Record>
struct AmountField {
    const char* key;
    double Record::*member;
    bool notNegative = false;
};

// true or false.
template <class Record>
struct FlagField {
    const char* key;
    bool Record::*member;
};

// true or false, written only while true: a key added to a record after saves of it existed,
// so that those saves, read and written again, keep their bytes.
template <class Record>
struct MarkField {
    const char* key;
    bool Record::*member;
};

// A text of any length.
template <class Record>
struct TextField {
    const char* key;
    std::string Record::*member;
};

// An enumeration saved as the number of its member, from 0 to last.
template <class Record, class Enum>
struct EnumerationField {
    const char* key;
    Enum Record::*member;
    Enum last;
};

// A record inside the record, described by its own table.
template <class Record, class Inner, class InnerFields>
struct NestedField {
    const char* key;
    Inner Record::*member;
    const InnerFields* fields;
};

// A list of records that share one table.
template <class Record, class Element, class ElementFields>
struct RecordListField {
    const char* key;
    std::vector<Element> Record::*member;
    const ElementFields* fields;
};

// A list of whole numbers within 32 bits.
template <class Record>
struct WholeNumberListField {
    const char* key;
    std::vector<int> Record::*member;
};

// Any whole number within 32 bits.
template <class Record>
constexpr WholeNumberField<Record> WholeNumber(const char* key, int Record::*member) {
    return {key, member, std::numeric_limits<int>::min()};
}

// A station level: at least 1.
template <class Record>
constexpr WholeNumberField<Record> Level(const char* key, int Record::*member) {
    return {key, member, 1};
}

// A floor, count or index: not negative.
template <class Record>
constexpr WholeNumberField<Record> NotNegative(const char* key, int Record::*member) {
    return {key, member, 0};
}

// An amount of money or fruit that may fall below zero.
template <class Record>
constexpr AmountField<Record> Amount(const char* key, double Record::*member) {
    return {key, member, false};
}

// An amount held, such as the fruit in a box: zero or more.
template <class Record>
constexpr AmountField<Record> NotNegativeAmount(const char* key, double Record::*member) {
    return {key, member, true};
}

// A switch.
template <class Record>
constexpr FlagField<Record> Flag(const char* key, bool Record::*member) {
    return {key, member};
}

// A switch that is absent from the save while off.
template <class Record>
constexpr MarkField<Record> Mark(const char* key, bool Record::*member) {
    return {key, member};
}

// A text, such as a stored local time stamp.
template <class Record>
constexpr TextField<Record> Text(const char* key, std::string Record::*member) {
    return {key, member};
}

// last is the enumeration's highest member; its members are numbered from 0 without gaps.
template <class Record, class Enum>
constexpr EnumerationField<Record, Enum> Enumeration(const char* key, Enum Record::*member, Enum last) {
    return {key, member, last};
}

// A nested record; fields is its table.
template <class Record, class Inner, class InnerFields>
constexpr NestedField<Record, Inner, InnerFields> Nested(const char* key, Inner Record::*member,
                                                         const InnerFields& fields) {
    return {key, member, &fields};
}

// A list of records; fields is the table of one element.
template <class Record, class Element, class ElementFields>
constexpr RecordListField<Record, Element, ElementFields> RecordList(const char* key,
                                                                     std::vector<Element> Record::*member,
                                                                     const ElementFields& fields) {
    return {key, member, &fields};
}

// A list of any whole numbers within 32 bits.
template <class Record>
constexpr WholeNumberListField<Record> WholeNumberList(const char* key, std::vector<int> Record::*member) {
    return {key, member};
}

}  // namespace SavedField
