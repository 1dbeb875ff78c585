/*
 * Turns the JSON text of the tuning file into a Configuration, or into a message about the first
 * problem found. Load reads the file and hands its text to FromJson, which parses it, lets
 * FieldReader and the Read functions copy it group by group, and then has Validate check the
 * values against each other. The nested readers share one JsonReader, which holds the current path
 * and the first failure, so one bad field stops all later reading. A caller gets either a
 * configuration that passed every step or nullopt, never a half-filled one.
 */
#include "economy/Configuration.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "economy/JsonReader.h"
#include "economy/ManagerSkillRules.h"
#include "platform/engine/FileText.h"

namespace {

using nlohmann::json;

// Walks one JSON object of the tuning file and copies its fields into a record; every field must be
// present. The first problem found is kept with the full path of the field, so a designer sees at
// once which value to fix.
class FieldReader {
public:
    // Keeps references only, so the JsonReader and the JSON object must outlive the reader.
    // FromJson holds both as locals until the reading is done.
    FieldReader(JsonReader& in, const json& object) : in(in), object(object) {}

    void Read(const char* name, int& out) {
        Field(name, [&](const json& value) { ReadInt(value, out); });
    }

    void Read(const char* name, float& out) {
        Field(name, [&](const json& value) {
            if (!value.is_number()) {
                in.Fail("expected a number");
                return;
            }
            // The number is taken as a double first, because converting a double beyond the float
            // range is undefined. A value such as 1e39 is therefore refused here, while 0.1 passes
            // and is merely rounded. The negated comparison would turn away NaN too.
            auto number = value.get<double>();
            if (!(std::fabs(number) <= static_cast<double>(FLT_MAX))) {
                in.Fail("out of range for a single-precision number");
                return;
            }
            out = static_cast<float>(number);
        });
    }

    void Read(const char* name, double& out) {
        Field(name, [&](const json& value) {
            if (!value.is_number()) {
                in.Fail("expected a number");
                return;
            }
            out = value.get<double>();
        });
    }

    void Read(const char* name, std::string& out) {
        Field(name, [&](const json& value) {
            if (!value.is_string()) {
                in.Fail("expected a text");
                return;
            }
            out = value.get<std::string>();
        });
    }

    void Read(const char* name, Color& out) {
        Field(name, [&](const json& value) {
            // Stays empty both for a value that is not a text and for a text FromHex does not
            // accept, so the two cases share one message.
            std::optional<Color> color;
            if (value.is_string()) {
                color = Color::FromHex(value.get<std::string>());
            }
            if (!color) {
                in.Fail("expected a colour \"#RRGGBBAA\" or \"#RRGGBB\"");
                return;
            }
            out = *color;
        });
    }

    void Read(const char* name, Experience& out) {
        // The position in this list becomes the value of the enumerator, so the list must keep the
        // order of the enum: "Expert" and 2 both give the value 2. A new member has to be added
        // here at the matching place.
        ReadEnum(name, out, {"Junior", "Senior", "Expert", "Master"});
    }

    void Read(const char* name, ManagerSkill& out) {
        // The same rule of order holds here: "CookingSpeed" and 2 are read as the same skill.
        ReadEnum(name, out,
                 {"UpgradeCost", "WalkingSpeed", "CookingSpeed", "LoadingSpeed", "MovementSpeed", "LoadExpansion"});
    }

    void Read(const char* name, std::vector<int>& out) {
        // Elements go through the same ReadInt as single fields, so a fraction or a number that is
        // too large fails with the element's index in the path.
        ReadArray(name, out, [this](const json& element, int& item) { ReadInt(element, item); });
    }

    // A table of records: each element must be an object, read by readRecord.
    template <class T>
    void Read(const char* name, std::vector<T>& out, const std::function<void(FieldReader&, T&)>& readRecord) {
        ReadArray(name, out, [this, &readRecord](const json& element, T& item) {
            if (!element.is_object()) {
                in.Fail("expected an object");
                return;
            }
            // The record gets its own reader over the element but the same JsonReader. Its errors
            // thus carry the table's name and index, and a failure inside it also stops the outer
            // reader.
            FieldReader reader(in, element);
            readRecord(reader, item);
        });
    }

    // A nested group: must be an object, read by readGroup.
    template <class T>
    void Read(const char* name, T& out, const std::function<void(FieldReader&, T&)>& readGroup) {
        Field(name, [&](const json& value) {
            if (!value.is_object()) {
                in.Fail("expected an object");
                return;
            }
            // The group is filled in place, and its reader lives only for this call; the shared
            // JsonReader is what carries a failure back out.
            FieldReader reader(in, value);
            readGroup(reader, out);
        });
    }

private:
    JsonReader& in;
    const json& object;

    // Enters name in the path while read takes its value; nothing once an earlier field failed.
    template <class ReadValue>
    void Field(const char* name, ReadValue read) {
        // This check lets the Read functions below list their fields one after another without
        // testing for errors. After the first failure the remaining calls do nothing, so the
        // message kept is the one closest to the cause.
        if (in.Failed()) {
            return;
        }
        // The scope is opened before the lookup so that a "missing" error names the absent field
        // itself and not just the object around it. It stays open during read, which is how nested
        // fields build up a full path.
        JsonReader::Scope scope(in, name);
        const json* value = JsonReader::Find(object, name);
        if (value == nullptr) {
            in.Fail("missing");
            return;
        }
        read(*value);
    }

    void ReadInt(const json& value, int& out) {
        // Two checks with two messages: 2.5 is not a whole number, while 5000000000 is one but
        // does not fit. Only after both is the cast to int without loss.
        std::optional<std::int64_t> number = JsonReader::WholeNumber(value);
        if (!number) {
            in.Fail("expected a whole number");
            return;
        }
        if (!JsonReader::Within32Bits(*number)) {
            in.Fail("out of range for a 32-bit integer");
            return;
        }
        out = static_cast<int>(*number);
    }

    // Enumerations are written either as their number or as the member's name.
    template <class E>
    void ReadEnum(const char* name, E& out, std::initializer_list<const char*> members) {
        // Compares the value with each member in turn while index counts along. A text must match
        // a name exactly, including its case, and a number must be stored as an integer, so 1.0 is
        // not taken for 1.
        Field(name, [&](const json& value) {
            int index = 0;
            for (const char* member : members) {
                if ((value.is_string() && value.get<std::string>() == member) ||
                    (value.is_number_integer() && value.get<std::int64_t>() == index)) {
                    out = static_cast<E>(index);
                    return;
                }
                ++index;
            }
            // No member matched, and index now equals their number, so index - 1 is the highest
            // number accepted. For Experience the message reads "expected one of Junior, Senior,
            // Expert, Master (or 0 to 3)".
            std::string names;
            for (const char* member : members) {
                names += names.empty() ? member : std::string(", ") + member;
            }
            in.Fail("expected one of " + names + " (or 0 to " + std::to_string(index - 1) + ")");
        });
    }

    template <class T, class ReadElement>
    void ReadArray(const char* name, std::vector<T>& out, ReadElement readElement) {
        Field(name, [&](const json& value) {
            if (!value.is_array()) {
                in.Fail("expected an array");
                return;
            }
            // Whatever the vector held before is dropped, so the file's array replaces it instead
            // of adding to it. An empty array is accepted here; tables that need entries are
            // checked in Validate.
            out.clear();
            out.reserve(value.size());
            // Stops at the first bad element, which leaves the table partly filled. That does no
            // harm, since FromJson throws the whole configuration away on an error.
            for (std::size_t i = 0; i < value.size() && !in.Failed(); ++i) {
                JsonReader::Scope element(in, i);
                // The element is created first and then filled in place through a reference, which
                // is used only until readElement returns and so is not affected when the vector
                // grows.
                out.emplace_back();
                readElement(value[i], out.back());
            }
        });
    }
};

// Shared by the bonus tables of the kitchen, the elevator and the restaurant. The order of the
// entries is not looked at here; CheckBonusTable does that once everything is read.
void ReadBonus(FieldReader& reader, Configuration::NextBonusLevel& bonus) {
    reader.Read("level", bonus.level);
    reader.Read("superCash", bonus.superCash);
}

// In this and the following functions the quoted names are the keys looked up in the file, and
// their order decides which of several bad fields is reported.
void ReadGeneral(FieldReader& reader, Configuration::General& general) {
    reader.Read("dataName", general.dataName);
    reader.Read("startCash", general.startCash);
    reader.Read("startDiamond", general.startDiamond);
    reader.Read("idleCashRate", general.idleCashRate);
    reader.Read("minOfflineTime", general.minOfflineTime);
    reader.Read("maxOfflineTime", general.maxOfflineTime);
    // The key has to be spelled as it stands here. Changing it in the code alone makes existing
    // tuning files fail with "missing".
    reader.Read("crystalFairyUpgreadMultiplier", general.crystalFairyUpgreadMultiplier);
}

void ReadBoost(FieldReader& reader, Configuration::Boost& boost) {
    reader.Read("boostIncomeDuration", boost.boostIncomeDuration);
    reader.Read("boostIncomeEffective", boost.boostIncomeEffective);
    reader.Read("onlineBoostEffective", boost.onlineBoostEffective);
}

void ReadKitchen(FieldReader& reader, Configuration::Kitchen& kitchen) {
    reader.Read("maxLevel", kitchen.maxLevel);
    // Together with barrierStep this fixes how many entries the barrier table must hold, so
    // raising it may call for more of them; see the end of Validate.
    reader.Read("maxFloor", kitchen.maxFloor);
    reader.Read("barrierStep", kitchen.barrierStep);
    reader.Read("baseUnlockPrice", kitchen.baseUnlockPrice);
    reader.Read("baseManagerPrice", kitchen.baseManagerPrice);
    reader.Read("minSuperCashUnlock", kitchen.minSuperCashUnlock);
    reader.Read("maxSuperCashUnlock", kitchen.maxSuperCashUnlock);
    reader.Read("baseCookingTime", kitchen.baseCookingTime);
    reader.Read("baseWalkingSpeed", kitchen.baseWalkingSpeed);
    reader.Read("hireManagerFactor", kitchen.hireManagerFactor);
    reader.Read("unlockPriceFactor", kitchen.unlockPriceFactor);
    reader.Read("upgradePriceFactor", kitchen.upgradePriceFactor);
    reader.Read("upgradeBonusFactor", kitchen.upgradeBonusFactor);
    reader.Read("unlockBarrierFactor", kitchen.unlockBarrierFactor);
    reader.Read("transporterCapacityFactor", kitchen.transporterCapacityFactor);
    reader.Read("bonusTransporterLevel", kitchen.bonusTransporterLevel);
    // The type is named because it cannot be deduced from a plain function passed as
    // std::function. As the target is a vector of that type, the overload for tables is chosen.
    reader.Read<Configuration::NextBonusLevel>("bonus", kitchen.bonus, ReadBonus);
}

void ReadElevator(FieldReader& reader, Configuration::Elevator& elevator) {
    reader.Read("maxLevel", elevator.maxLevel);
    reader.Read("baseManagerPrice", elevator.baseManagerPrice);
    reader.Read("baseUpgradePrice", elevator.baseUpgradePrice);
    reader.Read("loadFactor", elevator.loadFactor);
    reader.Read("baseLoadingTime", elevator.baseLoadingTime);
    reader.Read("baseMovementSpeed", elevator.baseMovementSpeed);
    reader.Read("hireManagerFactor", elevator.hireManagerFactor);
    reader.Read("upgradePriceFactor", elevator.upgradePriceFactor);
    reader.Read("movementSpeedFactor", elevator.movementSpeedFactor);
    reader.Read("upgradeLoadBonusFactor", elevator.upgradeLoadBonusFactor);
    reader.Read<Configuration::NextBonusLevel>("bonus", elevator.bonus, ReadBonus);
}

void ReadRestaurant(FieldReader& reader, Configuration::Restaurant& restaurant) {
    reader.Read("maxLevel", restaurant.maxLevel);
    reader.Read("baseManagerPrice", restaurant.baseManagerPrice);
    reader.Read("baseUpgradePrice", restaurant.baseUpgradePrice);
    reader.Read("baseLoadingTime", restaurant.baseLoadingTime);
    reader.Read("baseWalkingSpeed", restaurant.baseWalkingSpeed);
    reader.Read("loadFactor", restaurant.loadFactor);
    reader.Read("hireManagerFactor", restaurant.hireManagerFactor);
    reader.Read("upgradePriceFactor", restaurant.upgradePriceFactor);
    reader.Read("upgradeLoadBonusFactor", restaurant.upgradeLoadBonusFactor);
    reader.Read("bonusWaiterLevel", restaurant.bonusWaiterLevel);
    reader.Read<Configuration::NextBonusLevel>("bonus", restaurant.bonus, ReadBonus);
}

void ReadFreeCash(FieldReader& reader, Configuration::FreeCash& freeCash) {
    reader.Read("diamondBonus", freeCash.diamondBonus);
    reader.Read("watchAdLimited", freeCash.watchAdLimited);
    reader.Read("cooldownPerAds", freeCash.cooldownPerAds);
}

// Reads one entry of the barrier table. How many are needed depends on the kitchen's floors, so it
// is checked in Validate and not here.
void ReadBarrier(FieldReader& reader, Configuration::Barrier& barrier) {
    reader.Read("unlockDuration", barrier.unlockDuration);
    reader.Read("diamondToUnlock", barrier.diamondToUnlock);
    reader.Read("reduceProcessTime", barrier.reduceProcessTime);
}

void ReadSkillRate(FieldReader& reader, Configuration::SkillRate& skillRate) {
    // A weight in the draw, not a percentage: the rates of a table need not add up to 100, but
    // CheckRates limits their sign and sum.
    reader.Read("rate", skillRate.rate);
    reader.Read("skill", skillRate.skill);
    reader.Read("enableSprite", skillRate.enableSprite);
    reader.Read("disableSprite", skillRate.disableSprite);
    reader.Read("cooldownSprite", skillRate.cooldownSprite);
}

void ReadExperienceRate(FieldReader& reader, Configuration::ExperienceRate& experienceRate) {
    reader.Read("rate", experienceRate.rate);
    reader.Read("avatar", experienceRate.avatar);
    reader.Read("textColor", experienceRate.textColor);
    reader.Read("borderColor", experienceRate.borderColor);
    // Validate wants Junior in the first entry of this table, so the entries cannot be reordered
    // freely.
    reader.Read("experience", experienceRate.experience);
}

void ReadSkillEffective(FieldReader& reader, Configuration::SkillEffective& skillEffective) {
    reader.Read("effective", skillEffective.effective);
    reader.Read("cooldown", skillEffective.cooldown);
    reader.Read("remaining", skillEffective.remaining);
    reader.Read("skill", skillEffective.skill);
    reader.Read("experience", skillEffective.experience);
}

void ReadReward(FieldReader& reader, Configuration::Reward& reward) {
    reader.Read("treeRewardByWatchingAd", reward.treeRewardByWatchingAd);
    reader.Read("treeRewardBySharingGame", reward.treeRewardBySharingGame);
}

}  // namespace

// The error pointer may be null when the caller needs no message, and it is written to only on
// failure.
std::optional<Configuration> Configuration::Load(const std::string& path, std::string* error) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        if (error != nullptr) {
            *error = "cannot open the tuning file " + path;
        }
        return std::nullopt;
    }
    std::string problem;
    // FromJson reports into a local text so that the path can be put in front of it. It knows
    // nothing of files and can be used on any text.
    auto configuration = FromJson(*text, &problem);
    if (!configuration && error != nullptr) {
        *error = path + ": " + problem;
    }
    return configuration;
}

std::optional<Configuration> Configuration::FromJson(const std::string& text, std::string* error) {
    std::string problem;
    // The last argument turns exceptions off: malformed text gives a discarded value, which is
    // tested next, instead of throwing.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        problem = "not valid JSON";
    } else if (!document.is_object()) {
        problem = "expected an object at the top";
    }

    Configuration configuration;
    if (problem.empty()) {
        JsonReader in(": ");
        FieldReader reader(in, document);
        // The explicit type selects the overload by the target: a single group such as general
        // must be a JSON object, while a vector such as skillRate must be an array of objects.
        reader.Read<General>("general", configuration.general, ReadGeneral);
        reader.Read<Boost>("boost", configuration.boost, ReadBoost);
        reader.Read<Kitchen>("kitchen", configuration.kitchen, ReadKitchen);
        reader.Read<Elevator>("elevator", configuration.elevator, ReadElevator);
        reader.Read<Restaurant>("restaurant", configuration.restaurant, ReadRestaurant);
        reader.Read<FreeCash>("freeCash", configuration.freeCash, ReadFreeCash);
        reader.Read<Barrier>("barrier", configuration.barrier, ReadBarrier);
        reader.Read<SkillRate>("skillRate", configuration.skillRate, ReadSkillRate);
        reader.Read<ExperienceRate>("experienceRate", configuration.experienceRate, ReadExperienceRate);
        reader.Read<SkillEffective>("skillEffective", configuration.skillEffective, ReadSkillEffective);
        reader.Read<Reward>("reward", configuration.reward, ReadReward);
        // Empty when every field was read. In that case problem stays empty and the validation
        // below goes ahead.
        problem = in.Error();
    }
    if (problem.empty()) {
        // Runs only after a complete read, because its checks compare fields from different groups
        // and would otherwise judge values that were never filled in.
        problem = configuration.Validate();
    }
    if (!problem.empty()) {
        if (error != nullptr) {
            *error = problem;
        }
        return std::nullopt;
    }
    return configuration;
}

namespace {

std::string CheckBonusTable(const std::vector<Configuration::NextBonusLevel>& bonus, const std::string& name) {
    if (bonus.empty()) {
        return name + " must hold at least one entry";
    }
    // Starts at the second entry to compare each with its predecessor. Equal levels are allowed:
    // 10, 10, 25 passes, while 10, 25, 20 fails and names entry 2, counted from zero.
    for (std::size_t i = 1; i < bonus.size(); ++i) {
        if (bonus[i].level < bonus[i - 1].level) {
            return name + " must be sorted by level (entry " + std::to_string(i) + " is below the one before)";
        }
    }
    return {};
}

// The draw of a new manager needs weights that are not negative and whose sum fits the random range.
template <class Entry>
std::string CheckRates(const std::vector<Entry>& table, const std::string& name) {
    // The sum is kept in 64 bits so that it cannot overflow before it is tested: two rates of
    // 2000000000 give 4000000000, which is then refused. An empty table adds up to 0 and passes.
    std::int64_t total = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].rate < 0) {
            return name + "[" + std::to_string(i) + "].rate must not be negative";
        }
        total += table[i].rate;
    }
    if (total > INT_MAX) {
        return name + " rates must add up to at most " + std::to_string(INT_MAX);
    }
    return {};
}

// True when some draw of the skill walk lands on an entry whose skill the location allows. A draw x
// is taken from 0 to total - 1 (0 when total is 0), and entry i is found for x from the sum of the
// rates before it plus one (0 for the first entry) up to the sum including it.
bool CanDrawAllowedSkill(const std::vector<Configuration::SkillRate>& skillRate, Location location) {
    std::int64_t total = 0;
    for (const auto& entry : skillRate) {
        total += entry.rate;
    }
    // With rates 30, 0 and 70 the total is 100 and the draws run from 0 to 99.
    std::int64_t highestDraw = total > 0 ? total - 1 : 0;
    std::int64_t before = 0;
    for (std::size_t i = 0; i < skillRate.size(); ++i) {
        // For rates 30, 0 and 70, the first entry covers 0 to 30, the second gets low 31 and high
        // 30 and so no draw, and the third covers 31 to 99.
        std::int64_t low = i == 0 ? 0 : before + 1;
        std::int64_t high = std::min(before + skillRate[i].rate, highestDraw);
        // A positive rate alone is not enough: with rates 99 and 1 the second entry would start at
        // 100, above the highest draw of 99. A first entry with rate 0 is still reached by the
        // draw 0. These bounds must stay in step with the real draw.
        if (low <= high && IsSkillAllowedAt(location, skillRate[i].skill)) {
            return true;
        }
        before += skillRate[i].rate;
    }
    return false;
}

const char* LocationName(Location location) {
    switch (location) {
        case Location::Kitchen:
            return "Kitchen";
        case Location::Elevator:
            return "Elevator";
        case Location::Restaurant:
            return "Restaurant";
    }
    // Reached only by a value that matches none of the cases, so that the caller still gets a text
    // to print.
    return "?";
}

// r - 1 of the upgrade price ratio, in single precision as the formulas compute it.
bool PriceRatioIsOne(float upgradePriceFactor) {
    // More than an exact zero is caught. A factor of 0.000001 is lost when added to 100 in single
    // precision, so the ratio is still 1, whereas a factor of 15 gives about 1.15 and passes.
    float ratio = (upgradePriceFactor + 100.0f) / 100.0f;
    return ratio - 1.0f == 0.0f;
}

}  // namespace

// Returns the first problem as a text, or an empty one when all is well. The order matters in
// places, as some checks rely on earlier ones having passed.
std::string Configuration::Validate() const {
    // Must come before the count of cloud barriers at the end, which divides by this step.
    if (kitchen.barrierStep <= 0) {
        return "kitchen.barrierStep must be positive";
    }
    // A new game starts with this money, and a tree needs room for at least one branch.
    if (!(general.startCash >= 0.0) || !std::isfinite(general.startCash)) {
        return "general.startCash must not be negative";
    }
    if (kitchen.maxFloor < 1) {
        return "kitchen.maxFloor must be at least 1";
    }
    for (const auto& [table, name] : {std::pair{&kitchen.bonus, "kitchen.bonus"},
                                      std::pair{&elevator.bonus, "elevator.bonus"},
                                      std::pair{&restaurant.bonus, "restaurant.bonus"}}) {
        // The list holds pointers to the tables, which spares copying them; the name goes with
        // each so that the message can say which one is wrong.
        if (auto problem = CheckBonusTable(*table, name); !problem.empty()) {
            return problem;
        }
    }
    for (const auto& [value, name] : {std::pair{kitchen.baseCookingTime, "kitchen.baseCookingTime"},
                                      std::pair{kitchen.baseWalkingSpeed, "kitchen.baseWalkingSpeed"},
                                      std::pair{elevator.baseLoadingTime, "elevator.baseLoadingTime"},
                                      std::pair{elevator.baseMovementSpeed, "elevator.baseMovementSpeed"},
                                      std::pair{restaurant.baseLoadingTime, "restaurant.baseLoadingTime"},
                                      std::pair{restaurant.baseWalkingSpeed, "restaurant.baseWalkingSpeed"}}) {
        // Written as a negation so that NaN, for which every comparison is false, is refused along
        // with zero and negative values.
        if (!(value > 0.0f)) {
            return std::string(name) + " must be positive";
        }
    }
    // The idle income and what the stations carry grow from these; a negative one makes an income
    // below zero (or a zero of the wrong sign), which no price or counter is made for.
    for (const auto& [value, name] : {std::pair{static_cast<double>(general.idleCashRate), "general.idleCashRate"},
                                      std::pair{static_cast<double>(boost.boostIncomeEffective), "boost.boostIncomeEffective"},
                                      std::pair{static_cast<double>(boost.onlineBoostEffective), "boost.onlineBoostEffective"},
                                      std::pair{static_cast<double>(kitchen.transporterCapacityFactor), "kitchen.transporterCapacityFactor"},
                                      std::pair{static_cast<double>(kitchen.upgradeBonusFactor), "kitchen.upgradeBonusFactor"},
                                      std::pair{static_cast<double>(elevator.loadFactor), "elevator.loadFactor"},
                                      std::pair{static_cast<double>(elevator.upgradeLoadBonusFactor), "elevator.upgradeLoadBonusFactor"},
                                      std::pair{static_cast<double>(elevator.movementSpeedFactor), "elevator.movementSpeedFactor"},
                                      std::pair{static_cast<double>(elevator.baseUpgradePrice), "elevator.baseUpgradePrice"},
                                      std::pair{static_cast<double>(restaurant.loadFactor), "restaurant.loadFactor"},
                                      std::pair{static_cast<double>(restaurant.upgradeLoadBonusFactor), "restaurant.upgradeLoadBonusFactor"},
                                      std::pair{static_cast<double>(restaurant.baseUpgradePrice), "restaurant.baseUpgradePrice"}}) {
        // Here zero is allowed, unlike for the times and speeds above, and NaN is again refused.
        // The casts to double give all pairs one type, which the braced list needs whatever number
        // types the fields have.
        if (!(value >= 0.0)) {
            return std::string(name) + " must not be negative";
        }
    }
    for (const auto& [value, name] : {std::pair{kitchen.upgradePriceFactor, "kitchen.upgradePriceFactor"},
                                      std::pair{elevator.upgradePriceFactor, "elevator.upgradePriceFactor"},
                                      std::pair{restaurant.upgradePriceFactor, "restaurant.upgradePriceFactor"}}) {
        if (PriceRatioIsOne(value)) {
            return std::string(name) + " must not be zero";
        }
    }
    // The test for an empty table comes first, since calling front() on an empty vector is
    // undefined.
    if (experienceRate.empty() || experienceRate.front().experience != Experience::Junior) {
        return "experienceRate must start with the Junior entry";
    }
    if (auto problem = CheckRates(experienceRate, "experienceRate"); !problem.empty()) {
        return problem;
    }
    // Has to pass before CanDrawAllowedSkill is called, whose ranges make sense only for rates
    // that are not negative.
    if (auto problem = CheckRates(skillRate, "skillRate"); !problem.empty()) {
        return problem;
    }
    // Each station is checked on its own, because a table that serves one of them may hold no
    // skill allowed at another. An empty skillRate table is also caught here, as it offers no
    // entry to draw.
    for (Location location : {Location::Kitchen, Location::Elevator, Location::Restaurant}) {
        if (!CanDrawAllowedSkill(skillRate, location)) {
            return std::string("skillRate must give a skill allowed at ") + LocationName(location) +
                   " a positive rate";
        }
    }
    // A cloud barrier stands at every multiple of barrierStep below maxFloor and reads its own entry.
    std::size_t cloudBarriers = kitchen.maxFloor > 0 ? static_cast<std::size_t>((kitchen.maxFloor - 1) / kitchen.barrierStep) : 0;
    // With maxFloor 30 and barrierStep 5 the count is 29 / 5 = 5, for floors 5, 10, 15, 20 and 25;
    // floor 30 is not below the maximum and needs none. Extra entries are accepted, and a maxFloor
    // of 1 needs no entry at all.
    if (barrier.size() < cloudBarriers) {
        return "barrier must hold an entry for each of the " + std::to_string(cloudBarriers) +
               " cloud barriers below kitchen.maxFloor (it holds " + std::to_string(barrier.size()) + ")";
    }
    // The empty text is what FromJson takes as success.
    return {};
}
