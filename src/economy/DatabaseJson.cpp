#include "economy/DatabaseJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "economy/Configuration.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// ---- writing -------------------------------------------------------------------------------

OrderedJson Write(const KitchenData& kitchen) {
    OrderedJson json;
    json["level"] = kitchen.level;
    json["floor"] = kitchen.floor;
    json["cash"] = kitchen.cash;
    return json;
}

OrderedJson Write(const Boost& boost) {
    OrderedJson json;
    json["duration"] = boost.duration;
    json["effective"] = boost.effective;
    json["remaining"] = boost.remaining;
    return json;
}

OrderedJson Write(const Item& item) {
    OrderedJson json;
    json["duration"] = item.duration;
    json["effective"] = item.effective;
    json["itemCount"] = item.itemCount;
    return json;
}

OrderedJson Write(const ManagerProfile& profile) {
    OrderedJson json;
    json["assign"] = profile.assign;
    json["price"] = profile.price;
    json["kitchenFloor"] = profile.kitchenFloor;
    json["remainingTime"] = profile.remainingTime;
    json["lastActive"] = profile.lastActive;
    json["location"] = static_cast<int>(profile.location);
    json["skill"] = static_cast<int>(profile.skill);
    json["state"] = static_cast<int>(profile.state);
    json["experience"] = static_cast<int>(profile.experience);
    return json;
}

OrderedJson Write(const Restaurant& world);

template <class T>
OrderedJson WriteList(const std::vector<T>& list) {
    OrderedJson json = OrderedJson::array();
    for (const T& element : list) {
        if constexpr (std::is_same_v<T, int>) {
            json.push_back(element);
        } else {
            json.push_back(Write(element));
        }
    }
    return json;
}

OrderedJson Write(const Restaurant& world) {
    OrderedJson json;
    json["idleCash"] = world.idleCash;
    json["dateTime"] = world.dateTime;
    OrderedJson& boost = json["boost"];
    boost["boostRemaining"] = world.boost.boostRemaining;
    boost["boosts"] = WriteList(world.boost.boosts);
    OrderedJson& barrier = json["barrier"];
    barrier["state"] = static_cast<int>(world.barrier.state);
    barrier["unlockRemaining"] = world.barrier.unlockRemaining;
    barrier["nextBarrierFloor"] = world.barrier.nextBarrierFloor;
    OrderedJson& elevator = json["elevator"];
    elevator["level"] = world.elevator.level;
    elevator["cash"] = world.elevator.cash;
    json["restaurant"]["level"] = world.restaurant.level;
    json["kitchen"] = WriteList(world.kitchen);
    json["profile"] = WriteList(world.profile);
    json["kitchenRecruitment"] = world.kitchenRecruitment;
    json["elevatorRecruitment"] = world.elevatorRecruitment;
    json["restaurantRecruitment"] = world.restaurantRecruitment;
    return json;
}

OrderedJson Write(const Database& database) {
    OrderedJson json;
    json["cash"] = database.cash;
    json["diamond"] = database.diamond;
    json["targetRestaurant"] = database.targetRestaurant;
    json["item"] = WriteList(database.item);
    OrderedJson& freeCash = json["freeCashData"];
    freeCash["free"] = database.freeCashData.free;
    freeCash["watchAds"] = database.freeCashData.watchAds;
    freeCash["lastTimeWatchAd"] = database.freeCashData.lastTimeWatchAd;
    freeCash["lastTimeGetFree"] = database.freeCashData.lastTimeGetFree;
    OrderedJson& sound = json["soundSetting"];
    sound["sound"] = database.soundSetting.sound;
    sound["music"] = database.soundSetting.music;
    json["restaurant"] = WriteList(database.restaurant);
    json["tutorialCompleted"] = WriteList(database.tutorialCompleted);
    return json;
}

// The first amount JSON cannot hold, as a field path, or empty when all are finite.
std::string FirstNonFiniteAmount(const Database& database) {
    if (!std::isfinite(database.cash)) {
        return "cash";
    }
    for (std::size_t w = 0; w < database.restaurant.size(); ++w) {
        const Restaurant& world = database.restaurant[w];
        std::string prefix = "restaurant[" + std::to_string(w) + "].";
        if (!std::isfinite(world.idleCash)) {
            return prefix + "idleCash";
        }
        if (!std::isfinite(world.elevator.cash)) {
            return prefix + "elevator.cash";
        }
        for (std::size_t k = 0; k < world.kitchen.size(); ++k) {
            if (!std::isfinite(world.kitchen[k].cash)) {
                return prefix + "kitchen[" + std::to_string(k) + "].cash";
            }
        }
        for (std::size_t p = 0; p < world.profile.size(); ++p) {
            if (!std::isfinite(world.profile[p].price)) {
                return prefix + "profile[" + std::to_string(p) + "].price";
            }
        }
    }
    return {};
}

// ---- reading -------------------------------------------------------------------------------

class Reader;
bool Read(Reader& in, const Json& json, KitchenData& kitchen);
bool Read(Reader& in, const Json& json, Boost& boost);
bool Read(Reader& in, const Json& json, Item& item);
bool Read(Reader& in, const Json& json, ManagerProfile& profile);
bool Read(Reader& in, const Json& json, Restaurant& world);

// Reads a parsed save field by field, keeping the path of the field being read so that the first
// fault can be named ("restaurant[0].kitchen[2].level must be at least 1, not -3").
class Reader {
public:
    std::string error;

    bool Int(const Json& object, const char* key, int& out, int minimum = kIntMin, int maximum = kIntMax) {
        return Field(object, key, out, [&](const Json& value) { return IntValue(value, out, minimum, maximum); });
    }

    template <class Enum>
    bool Enumeration(const Json& object, const char* key, Enum& out, Enum last) {
        int raw = 0;
        if (!Int(object, key, raw, 0, static_cast<int>(last))) {
            return false;
        }
        out = static_cast<Enum>(raw);
        return true;
    }

    bool Double(const Json& object, const char* key, double& out) {
        return Field(object, key, out, [&](const Json& value) {
            if (!value.is_number()) {
                return Fail("must be a number");
            }
            out = value.get<double>();
            return std::isfinite(out) || Fail("must be a finite number");
        });
    }

    bool Bool(const Json& object, const char* key, bool& out) {
        return Field(object, key, out, [&](const Json& value) {
            out = value.is_boolean() && value.get<bool>();
            return value.is_boolean() || Fail("must be true or false");
        });
    }

    bool String(const Json& object, const char* key, std::string& out) {
        return Field(object, key, out, [&](const Json& value) {
            if (!value.is_string()) {
                return Fail("must be a text");
            }
            out = value.get_ref<const std::string&>();
            return true;
        });
    }

    // A nested record; when the key is missing, read reads an empty object and so blanks every field.
    template <class ReadFields>
    bool Record(const Json& object, const char* key, ReadFields read) {
        const Json* value = Find(object, key);
        if (value == nullptr) {
            return read(EmptyObject());
        }
        Scope scope(*this, key);
        if (!value->is_object()) {
            return Fail("must be an object");
        }
        return read(*value);
    }

    // A list of whole numbers or of records, each record read by its Read overload.
    template <class T>
    bool List(const Json& object, const char* key, std::vector<T>& out) {
        return Field(object, key, out, [&](const Json& value) { return ListValue(value, out); });
    }

    // Records the first fault with the path being read; always false, to end the read.
    bool Fail(const std::string& message) {
        if (error.empty()) {
            error = PathText() + (path_.empty() ? "" : " ") + message;
        }
        return false;
    }

    // Path segments: a key, or an index into a list when key is null.
    struct Segment {
        const char* key;
        std::size_t index;
    };

    // Enters a key or a list index for as long as it lives.
    class Scope {
    public:
        Scope(Reader& reader, const char* key) : reader_(reader) { reader_.path_.push_back({key, 0}); }
        Scope(Reader& reader, std::size_t index) : reader_(reader) { reader_.path_.push_back({nullptr, index}); }
        ~Scope() { reader_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Reader& reader_;
    };

private:
    static const Json& EmptyObject() {
        static const Json empty = Json::object();
        return empty;
    }

    static const Json* Find(const Json& object, const char* key) {
        auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    }

    // A missing key leaves out blank; a present one enters the path while read checks and takes it.
    template <class T, class ReadValue>
    bool Field(const Json& object, const char* key, T& out, ReadValue read) {
        out = T{};
        const Json* value = Find(object, key);
        if (value == nullptr) {
            return true;
        }
        Scope scope(*this, key);
        return read(*value);
    }

    template <class T>
    bool ListValue(const Json& value, std::vector<T>& out) {
        if (!value.is_array()) {
            return Fail("must be a list");
        }
        out.resize(value.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            Scope element(*this, i);
            const Json& item = value[i];
            if constexpr (std::is_same_v<T, int>) {
                if (!IntValue(item, out[i], kIntMin, kIntMax)) {
                    return false;
                }
            } else if (!item.is_object()) {
                return Fail("must be an object");
            } else if (!Read(*this, item, out[i])) {
                return false;
            }
        }
        return true;
    }

    bool IntValue(const Json& value, int& out, int minimum, int maximum) {
        std::int64_t number = 0;
        if (value.is_number_unsigned()) {
            std::uint64_t unsignedNumber = value.get<std::uint64_t>();
            number = unsignedNumber > static_cast<std::uint64_t>(kIntMax) ? std::int64_t{kIntMax} + 1
                                                                          : static_cast<std::int64_t>(unsignedNumber);
        } else if (value.is_number_integer()) {
            number = value.get<std::int64_t>();
        } else {
            return Fail("must be a whole number");
        }
        if (number < minimum || number > maximum) {
            std::string shown = value.dump();
            return Fail(minimum == kIntMin && maximum == kIntMax ? shown + " is outside the 32-bit range"
                        : maximum == kIntMax ? "must be at least " + std::to_string(minimum) + ", not " + shown
                                             : "must be from " + std::to_string(minimum) + " to " +
                                                   std::to_string(maximum) + ", not " + shown);
        }
        out = static_cast<int>(number);
        return true;
    }

    std::string PathText() const {
        std::string text;
        for (const Segment& segment : path_) {
            if (segment.key != nullptr) {
                if (!text.empty()) {
                    text += '.';
                }
                text += segment.key;
            } else {
                text += '[' + std::to_string(segment.index) + ']';
            }
        }
        return text;
    }

    std::vector<Segment> path_;
};

bool Read(Reader& in, const Json& json, KitchenData& kitchen) {
    return in.Int(json, "level", kitchen.level, 1) && in.Int(json, "floor", kitchen.floor, 0) &&
           in.Double(json, "cash", kitchen.cash);
}

bool Read(Reader& in, const Json& json, Boost& boost) {
    return in.Int(json, "duration", boost.duration) && in.Int(json, "effective", boost.effective) &&
           in.Int(json, "remaining", boost.remaining);
}

bool Read(Reader& in, const Json& json, Item& item) {
    return in.Int(json, "duration", item.duration) && in.Int(json, "effective", item.effective) &&
           in.Int(json, "itemCount", item.itemCount, 0);
}

bool Read(Reader& in, const Json& json, ManagerProfile& profile) {
    return in.Bool(json, "assign", profile.assign) && in.Double(json, "price", profile.price) &&
           in.Int(json, "kitchenFloor", profile.kitchenFloor, 0) &&
           in.Int(json, "remainingTime", profile.remainingTime) && in.String(json, "lastActive", profile.lastActive) &&
           in.Enumeration(json, "location", profile.location, Location::Restaurant) &&
           in.Enumeration(json, "skill", profile.skill, ManagerSkill::LoadExpansion) &&
           in.Enumeration(json, "state", profile.state, ManagerState::Cooldown) &&
           in.Enumeration(json, "experience", profile.experience, Experience::Master);
}

bool Read(Reader& in, const Json& json, Restaurant& world) {
    auto boost = [&](const Json& object) {
        return in.Int(object, "boostRemaining", world.boost.boostRemaining) &&
               in.List(object, "boosts", world.boost.boosts);
    };
    auto barrier = [&](const Json& object) {
        return in.Enumeration(object, "state", world.barrier.state, BarrierState::Unlocked) &&
               in.Int(object, "unlockRemaining", world.barrier.unlockRemaining) &&
               in.Int(object, "nextBarrierFloor", world.barrier.nextBarrierFloor, 0);
    };
    auto elevator = [&](const Json& object) {
        return in.Int(object, "level", world.elevator.level, 1) && in.Double(object, "cash", world.elevator.cash);
    };
    auto silo = [&](const Json& object) { return in.Int(object, "level", world.restaurant.level, 1); };
    if (!(in.Double(json, "idleCash", world.idleCash) && in.String(json, "dateTime", world.dateTime) &&
          in.Record(json, "boost", boost) && in.Record(json, "barrier", barrier) &&
          in.Record(json, "elevator", elevator) && in.Record(json, "restaurant", silo) &&
          in.List(json, "kitchen", world.kitchen) &&
          in.List(json, "profile", world.profile) &&
          in.Int(json, "kitchenRecruitment", world.kitchenRecruitment, 0) &&
          in.Int(json, "elevatorRecruitment", world.elevatorRecruitment, 0) &&
          in.Int(json, "restaurantRecruitment", world.restaurantRecruitment, 0))) {
        return false;
    }
    // The hub seats an assigned branch fairy on branch kitchenFloor without asking again.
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

bool Read(Reader& in, const Json& json, Database& database) {
    auto freeCash = [&](const Json& object) {
        FreeCoinData& data = database.freeCashData;
        return in.Bool(object, "free", data.free) && in.Int(object, "watchAds", data.watchAds, 0) &&
               in.String(object, "lastTimeWatchAd", data.lastTimeWatchAd) &&
               in.String(object, "lastTimeGetFree", data.lastTimeGetFree);
    };
    auto sound = [&](const Json& object) {
        return in.Bool(object, "sound", database.soundSetting.sound) &&
               in.Bool(object, "music", database.soundSetting.music);
    };
    if (!(in.Double(json, "cash", database.cash) && in.Int(json, "diamond", database.diamond) &&
          in.Int(json, "targetRestaurant", database.targetRestaurant) &&
          in.List(json, "item", database.item) && in.Record(json, "freeCashData", freeCash) &&
          in.Record(json, "soundSetting", sound) &&
          in.List(json, "restaurant", database.restaurant) &&
          in.List(json, "tutorialCompleted", database.tutorialCompleted))) {
        return false;
    }
    if (database.restaurant.empty()) {
        return in.Fail("restaurant must hold at least one world");
    }
    if (database.targetRestaurant < 0 || static_cast<std::size_t>(database.targetRestaurant) >= database.restaurant.size()) {
        return in.Fail("targetRestaurant " + std::to_string(database.targetRestaurant) + " names no world; there are " +
                       std::to_string(database.restaurant.size()));
    }
    return true;
}

}  // namespace

std::optional<std::string> DatabaseJson::ToText(const Database& database, std::string* error) {
    if (std::string field = FirstNonFiniteAmount(database); !field.empty()) {
        if (error) {
            *error = field + " is not a finite number";
        }
        return std::nullopt;
    }
    return Write(database).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<Database> DatabaseJson::FromText(const std::string& text, std::string* error) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& failure) {
        if (error) {
            *error = std::string("not JSON: ") + failure.what();
        }
        return std::nullopt;
    }
    Reader in;
    Database database;
    if (!json.is_object()) {
        in.Fail("the save must be a JSON object");
    } else {
        Read(in, json, database);
    }
    if (!in.error.empty()) {
        if (error) {
            *error = in.error;
        }
        return std::nullopt;
    }
    return database;
}
