#pragma once

#include "platform/art/Pose.h"
#include "platform/art/RigChannel.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The rig file (rig.json, one per figure folder) in brief. Units are canvas units, y points down,
// the figure origin is the centre of its feet on the ground, and figures face right.
//
// {
//   "size": [120, 120],                      box the figure fills on screen, standing on the origin
//   "parts": [                               drawing order, back to front
//     { "name": "tail", "file": "tail.svg",  an SVG in the same folder
//       "size": [60, 40],                    drawn size of that SVG
//       "pivot": [8, 30],                    the joint, in the part's own coordinates (0..size)
//       "parent": "body",                    optional; without it the part hangs on the figure origin
//       "attach": [10, -40],                 where the pivot sits: relative to the origin, or with a
//                                            parent, a point in the parent's own coordinates
//       "rotation": 0,                       optional rest angle in degrees, clockwise
//       "visible": true }                    optional; animations switch parts with show/hide
//   ],
//   "animations": {
//     "idle": { "period": 1.2, "loop": true,
//               "show": ["eyes_closed"], "hide": ["fruit"],          optional visibility switches
//               "channels": { "<part>": { "<channel>": <wave or keys>, ... }, ... } }
//   }
// }
//
// Channels: "rotation" (degrees), "x", "y" (offsets in the parent's frame) are added to the rest pose;
// "scale", "scaleX", "scaleY" and "alpha" are factors. "visible" takes keys of 0 or 1 and steps.
// A wave is { "amplitude": a, "phase": p, "base": b, "cycles": n }: b + a sin(2 pi (n t / period + p)),
// phase in turns, base 0 for offsets and 1 for factors unless given, n a whole number (1 unless given).
// Keys are { "keys": [[seconds, value], ...], "ease": "linear" | "smooth" | "step" } with times that
// do not fall and lie within the period. A looping animation wraps time by its period; one that does
// not loop holds its last pose. A child's position, angle, scale, alpha and visibility follow its parent.

// One drawable piece of a figure and its place in the hierarchy.
struct RigPart {
    std::string name;
    std::string file;
    std::array<double, 2> size{};
    std::array<double, 2> pivot{};
    std::array<double, 2> attach{};
    std::string parent;        // empty for a part on the figure origin
    int parentIndex = -1;      // index of the parent in the rig's parts, -1 for none
    double rotation = 0.0;
    bool visible = true;
};

// What one animated channel changes on a part.
enum class ChannelKind { Rotation, X, Y, Scale, ScaleX, ScaleY, Alpha, Visible };

// One named animation: its timing, its visibility switches and the channels of each part.
struct RigAnimation {
    double period = 1.0;
    bool loop = true;
    std::set<std::string> show;
    std::set<std::string> hide;
    // By part index, the channels that move it.
    std::map<int, std::map<ChannelKind, RigChannel>> channels;
};

// A figure built from SVG parts, with named procedural animations the game plays on it.
class FigureRig {
public:
    // Checks rig text; on failure returns nothing and sets error to "<source>: <field>: <problem>".
    static std::optional<FigureRig> Parse(const std::string& text, const std::string& name,
        const std::string& source, std::string& error);
    // Reads <folder>/rig.json (the figure is named after the folder) and checks every part file exists.
    static std::optional<FigureRig> Load(const std::filesystem::path& folder, std::string& error);

    // The pose at timeSeconds into the animation; an unknown name plays the fallback and warns once.
    Pose Sample(const std::string& animation, double timeSeconds) const;

    const std::string& Name() const { return name; }
    const std::array<double, 2>& Size() const { return size; }
    const std::vector<RigPart>& Parts() const { return parts; }
    const std::map<std::string, RigAnimation>& Animations() const { return animations; }
    bool HasAnimation(const std::string& animation) const { return animations.contains(animation); }
    // "idle" when the figure has it, otherwise its first animation in file order.
    const std::string& FallbackAnimation() const { return fallback; }

private:
    std::string name;
    std::array<double, 2> size{};
    std::vector<RigPart> parts;
    std::vector<int> evaluationOrder;   // parents before children
    std::map<std::string, RigAnimation> animations;
    std::string fallback;
    // Names already warned about, so a figure asked every frame logs once; sampling is main-thread only.
    mutable std::set<std::string> warnedNames;

    friend class RigReader;
};
