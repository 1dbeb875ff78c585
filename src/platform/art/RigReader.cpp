/*
 * Parses rig text into a FigureRig and checks every field it reads on the way. Parts come first,
 * then their parent links and evaluation order, then the animations, which refer to parts by name
 * and store them by index. Small helpers each check one kind of value and throw a FieldError
 * naming the field's path; Read catches it and turns it into the caller's error text. Sampling
 * relies on the rules enforced here, such as positive periods, sorted keys and parents without
 * loops.
 */
#include "platform/art/RigReader.h"

#include <cmath>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

// More waves than this in one period cannot be seen at 60 frames a second.
constexpr int kMaxCycles = 100;

// A problem with one field; caught in Read and turned into the error text.
struct FieldError : std::runtime_error {
    // The path comes first, so the final text reads like "rig.json: parts[2].size: is missing"
    // once Read has put the source in front.
    FieldError(const std::string& field, const std::string& problem)
        : std::runtime_error(field + ": " + problem) {}
};

// Returns a reference into the parsed document, so the result is usable only while the root lives.
// An empty path means the top level, where the key stands alone without a leading dot.
const ordered_json& Member(const ordered_json& object, const std::string& path, const char* key) {
    if (!object.contains(key)) {
        throw FieldError(path.empty() ? key : path + "." + key, "is missing");
    }
    return object.at(key);
}

double Number(const ordered_json& value, const std::string& path) {
    // The type test must come first: get on a text value would throw the JSON library's own
    // exception, which Read does not catch.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw FieldError(path, "expected a number");
    }
    return value.get<double>();
}

// Refusing empty text matters for parents in particular, because an empty parent string is how a
// RigPart says it has none.
std::string Text(const ordered_json& value, const std::string& path) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        throw FieldError(path, "expected a non-empty text");
    }
    return value.get<std::string>();
}

// Only an absent key gives the fallback; a key that is present with null, 0 or "true" is an error.
bool Flag(const ordered_json& object, const std::string& path, const char* key, bool fallback) {
    if (!object.contains(key)) {
        return fallback;
    }
    if (!object.at(key).is_boolean()) {
        throw FieldError(path + "." + key, "expected true or false");
    }
    return object.at(key).get<bool>();
}

std::array<double, 2> Pair(const ordered_json& value, const std::string& path) {
    if (!value.is_array() || value.size() != 2) {
        throw FieldError(path, "expected an array of two numbers");
    }
    return {Number(value[0], path + "[0]"), Number(value[1], path + "[1]")};
}

// Hands back the same reference, so a check can wrap a value in the middle of an expression.
const ordered_json& ObjectOf(const ordered_json& value, const std::string& path) {
    if (!value.is_object()) {
        throw FieldError(path, "expected an object");
    }
    return value;
}

// A part file is a plain SVG name in the rig's own folder: no folders, no way out of it.
void CheckPartFile(const std::string& file, const std::string& path) {
    const bool plain = file.find('/') == std::string::npos && file.find('\\') == std::string::npos
        && file != "." && file != "..";
    // The length test refuses a bare ".svg", and the suffix match is case-sensitive: "a.svg"
    // passes, "a.SVG" does not.
    const bool svg = file.size() > 4 && file.ends_with(".svg");
    if (!plain || !svg) {
        throw FieldError(path, "expected a plain .svg file name in the figure's folder, got \"" + file + "\"");
    }
}

// Searches the parts stored so far. While ReadParts is running that means the earlier parts only,
// which is enough to detect duplicates but not to resolve parents.
int PartIndex(const FigureRig& rig, const std::string& partName) {
    const auto& parts = rig.Parts();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == partName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ChannelKind Kind(const std::string& key, const std::string& path) {
    static const std::map<std::string, ChannelKind> kinds = {
        {"rotation", ChannelKind::Rotation}, {"x", ChannelKind::X}, {"y", ChannelKind::Y},
        {"scale", ChannelKind::Scale}, {"scaleX", ChannelKind::ScaleX}, {"scaleY", ChannelKind::ScaleY},
        {"alpha", ChannelKind::Alpha}, {"visible", ChannelKind::Visible}};
    const auto found = kinds.find(key);
    if (found == kinds.end()) {
        throw FieldError(path, "unknown channel (expected rotation, x, y, scale, scaleX, scaleY, alpha or visible)");
    }
    return found->second;
}

// Factors multiply the rest pose and so are neutral at 1, while the other channels are neutral at
// 0; ReadChannel uses this for a wave's default base.
bool IsFactor(ChannelKind kind) {
    return kind == ChannelKind::Scale || kind == ChannelKind::ScaleX || kind == ChannelKind::ScaleY
        || kind == ChannelKind::Alpha;
}

// Unknown names are refused because Sample merely tests whether a part's name is in the set, so a
// misspelt one would silently do nothing. Repeated names collapse into one.
std::set<std::string> PartNames(const ordered_json& object, const std::string& path, const char* key,
    const FigureRig& rig) {
    std::set<std::string> names;
    if (!object.contains(key)) {
        return names;
    }
    const auto& list = object.at(key);
    const std::string listPath = path + "." + key;
    if (!list.is_array()) {
        throw FieldError(listPath, "expected an array of part names");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string itemPath = listPath + "[" + std::to_string(i) + "]";
        const std::string partName = Text(list[i], itemPath);
        if (PartIndex(rig, partName) < 0) {
            throw FieldError(itemPath, "no part named \"" + partName + "\"");
        }
        names.insert(partName);
    }
    return names;
}

}  // namespace

// On failure the rig may be partly filled, so the caller must discard it, as Parse does. The rig
// is expected to be empty on entry, since parts and evaluation order are appended.
bool RigReader::Read(const std::string& text, FigureRig& rig, std::string& error) {
    // The false argument turns off parse exceptions; bad text yields a discarded value instead,
    // tested next.
    const ordered_json root = ordered_json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = source + ": not valid JSON";
        return false;
    }
    try {
        ObjectOf(root, "(top level)");
        rig.size = Pair(Member(root, "", "size"), "size");
        ReadParts(Member(root, "", "parts"), rig);
        // Has to follow ReadParts, because a part may name a parent that is listed after it.
        OrderParts(rig);
        const auto& animations = ObjectOf(Member(root, "", "animations"), "animations");
        if (animations.empty()) {
            throw FieldError("animations", "expected at least one animation");
        }
        for (const auto& [animationName, value] : animations.items()) {
            RigAnimation animation;
            ReadAnimation(value, "animations." + animationName, rig, animation);
            rig.animations.emplace(animationName, std::move(animation));
        }
        // The first animation is taken from the JSON object, which keeps file order, and not from
        // rig.animations, which sorts by name: with "walk" before "attack" in the file, the
        // fallback is "walk".
        rig.fallback = rig.animations.contains("idle") ? std::string("idle") : animations.begin().key();
    } catch (const FieldError& problem) {
        error = source + ": " + problem.what();
        return false;
    }
    return true;
}

void RigReader::ReadParts(const ordered_json& list, FigureRig& rig) {
    if (!list.is_array() || list.empty()) {
        throw FieldError("parts", "expected a non-empty array");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "parts[" + std::to_string(i) + "]";
        const auto& value = ObjectOf(list[i], path);
        RigPart part;
        part.name = Text(Member(value, path, "name"), path + ".name");
        // The part is not in the list yet, so any match is an earlier one. Unique names let
        // parents, switches and channels refer to a part without ambiguity.
        if (PartIndex(rig, part.name) >= 0) {
            throw FieldError(path + ".name", "a second part named \"" + part.name + "\"");
        }
        part.file = Text(Member(value, path, "file"), path + ".file");
        CheckPartFile(part.file, path + ".file");
        part.size = Pair(Member(value, path, "size"), path + ".size");
        if (part.size[0] <= 0 || part.size[1] <= 0) {
            throw FieldError(path + ".size", "expected a positive width and height");
        }
        part.pivot = Pair(Member(value, path, "pivot"), path + ".pivot");
        part.attach = Pair(Member(value, path, "attach"), path + ".attach");
        if (value.contains("parent")) {
            // Only the name is kept here; OrderParts turns it into an index once all parts are
            // known.
            part.parent = Text(value.at("parent"), path + ".parent");
        }
        if (value.contains("rotation")) {
            part.rotation = Number(value.at("rotation"), path + ".rotation");
        }
        part.visible = Flag(value, path, "visible", true);
        rig.parts.push_back(std::move(part));
    }
}

// Resolves parents and finds an order in which every parent is placed before its children.
void RigReader::OrderParts(FigureRig& rig) {
    for (size_t i = 0; i < rig.parts.size(); ++i) {
        RigPart& part = rig.parts[i];
        if (part.parent.empty()) {
            continue;
        }
        part.parentIndex = PartIndex(rig, part.parent);
        // A part that names itself is caught here as well, with the same message as an unknown
        // name.
        if (part.parentIndex < 0 || part.parentIndex == static_cast<int>(i)) {
            throw FieldError("parts[" + std::to_string(i) + "].parent", "no other part named \"" + part.parent + "\"");
        }
    }
    // Repeats passes over the parts, placing those whose parent is already placed. For hand
    // (parent arm), arm (parent body) and body, listed in that order, the first pass places body,
    // the second arm and the third hand, giving 2, 1, 0.
    std::vector<bool> placed(rig.parts.size(), false);
    while (rig.evaluationOrder.size() < rig.parts.size()) {
        bool progress = false;
        for (size_t i = 0; i < rig.parts.size(); ++i) {
            const int parent = rig.parts[i].parentIndex;
            if (!placed[i] && (parent < 0 || placed[static_cast<size_t>(parent)])) {
                placed[i] = true;
                rig.evaluationOrder.push_back(static_cast<int>(i));
                progress = true;
            }
        }
        // A pass that places nothing would repeat forever. The parts left are in a loop or hang
        // below one, so the part named in the error is the first unplaced one and not necessarily
        // a member of the loop.
        if (!progress) {
            for (size_t i = 0; i < placed.size(); ++i) {
                if (!placed[i]) {
                    throw FieldError("parts[" + std::to_string(i) + "].parent", "parents form a loop");
                }
            }
        }
    }
}

void RigReader::ReadAnimation(const ordered_json& value, const std::string& path, const FigureRig& rig,
    RigAnimation& animation) {
    ObjectOf(value, path);
    // The period is read before the channels because key times are checked against it.
    animation.period = Number(Member(value, path, "period"), path + ".period");
    // Sampling divides by the period and takes the time modulo it, so zero cannot be let through.
    if (animation.period <= 0) {
        throw FieldError(path + ".period", "expected a positive number of seconds");
    }
    animation.loop = Flag(value, path, "loop", true);
    animation.show = PartNames(value, path, "show", rig);
    animation.hide = PartNames(value, path, "hide", rig);
    if (!value.contains("channels")) {
        return;
    }
    const std::string channelsPath = path + ".channels";
    for (const auto& [partName, channels] : ObjectOf(value.at("channels"), channelsPath).items()) {
        const std::string partPath = channelsPath + "." + partName;
        const int index = PartIndex(rig, partName);
        if (index < 0) {
            throw FieldError(partPath, "no part named \"" + partName + "\"");
        }
        for (const auto& [key, channel] : ObjectOf(channels, partPath).items()) {
            const ChannelKind kind = Kind(key, partPath + "." + key);
            // The part's channel map is created by its first channel; a part with an empty channel
            // object gets no entry and keeps its rest pose.
            animation.channels[index].insert_or_assign(kind, ReadChannel(channel, partPath + "." + key, kind, animation.period));
        }
    }
}

// The presence of "keys" decides the form: a channel that has it is read as a key list, and any
// wave fields beside it are ignored.
RigChannel RigReader::ReadChannel(const ordered_json& value, const std::string& path, ChannelKind kind,
    double period) {
    ObjectOf(value, path);
    if (value.contains("keys")) {
        const auto& list = value.at("keys");
        if (!list.is_array() || list.empty()) {
            throw FieldError(path + ".keys", "expected a non-empty array of [seconds, value]");
        }
        std::vector<std::pair<double, double>> keys;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string keyPath = path + ".keys[" + std::to_string(i) + "]";
            const auto [time, keyValue] = Pair(list[i], keyPath);
            // Both ends are allowed, so a key may sit exactly on the period.
            if (time < 0 || time > period) {
                throw FieldError(keyPath, "time lies outside the period 0.." + std::to_string(period));
            }
            // Equal times pass and make a jump: with keys [0,0], [0.5,0], [0.5,1], [1,1], the
            // value is 0 just before 0.5 and 1 from 0.5 on.
            if (!keys.empty() && time < keys.back().first) {
                throw FieldError(keyPath, "time falls below the key before it");
            }
            keys.emplace_back(time, keyValue);
        }
        RigChannel::Interpolation interpolation = RigChannel::Interpolation::Linear;
        const std::string ease = value.contains("ease") ? Text(value.at("ease"), path + ".ease") : "linear";
        if (ease == "smooth") {
            interpolation = RigChannel::Interpolation::Smooth;
        } else if (ease == "step") {
            interpolation = RigChannel::Interpolation::Step;
        } else if (ease != "linear") {
            throw FieldError(path + ".ease", "expected linear, smooth or step");
        }
        // Overrides the chosen ease after it has been checked, so a misspelt ease is still an
        // error on a visible channel.
        if (kind == ChannelKind::Visible) {
            interpolation = RigChannel::Interpolation::Step;
        }
        return RigChannel::Keys(std::move(keys), interpolation);
    }
    if (kind == ChannelKind::Visible) {
        throw FieldError(path, "a visibility channel takes keys");
    }
    const double amplitude = Number(Member(value, path, "amplitude"), path + ".amplitude");
    const double phase = value.contains("phase") ? Number(value.at("phase"), path + ".phase") : 0.0;
    // With the default base, an amplitude of 0.1 swings a scale between 0.9 and 1.1 but an x
    // offset between -0.1 and 0.1.
    const double base = value.contains("base") ? Number(value.at("base"), path + ".base") : (IsFactor(kind) ? 1.0 : 0.0);
    double cycles = 1.0;
    if (value.contains("cycles")) {
        cycles = Number(value.at("cycles"), path + ".cycles");
        // Checked while still a double, so the later cast to int loses nothing: 2.0 passes and 1.5
        // is refused. A whole number makes the wave end a period at the value it began with.
        if (cycles < 1 || cycles > kMaxCycles || cycles != std::floor(cycles)) {
            throw FieldError(path + ".cycles", "expected a whole number from 1 to " + std::to_string(kMaxCycles));
        }
    }
    return RigChannel::Sine(amplitude, phase, base, static_cast<int>(cycles));
}
