#pragma once

#include "platform/art/FigureRig.h"

#include <nlohmann/json.hpp>

#include <string>

// Turns rig JSON into a FigureRig, checking each field and naming the first one that is wrong.
class RigReader {
public:
    explicit RigReader(std::string source) : source(std::move(source)) {}

    // Fills rig from text; false with error set when the text is not a sound rig.
    bool Read(const std::string& text, FigureRig& rig, std::string& error);

private:
    void ReadParts(const nlohmann::ordered_json& list, FigureRig& rig);
    void OrderParts(FigureRig& rig);
    void ReadAnimation(const nlohmann::ordered_json& value, const std::string& path,
        const FigureRig& rig, RigAnimation& animation);
    RigChannel ReadChannel(const nlohmann::ordered_json& value, const std::string& path,
        ChannelKind kind, double period);

    std::string source;
};
