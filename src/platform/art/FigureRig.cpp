/*
 * Loads a rig through RigReader and then computes poses from it. Sampling picks an animation,
 * brings the time into its period, and works out the parts in evaluationOrder, combining each
 * child with its already finished parent. The rig's data stays fixed while sampling, apart from
 * the set of names already warned about.
 */
#include "platform/art/FigureRig.h"

#include "platform/art/RigReader.h"
#include "platform/engine/FileText.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <numbers>

std::optional<FigureRig> FigureRig::Parse(const std::string& text, const std::string& name,
    const std::string& source, std::string& error) {
    FigureRig rig;
    rig.name = name;
    if (!RigReader(source).Read(text, rig, error)) {
        return std::nullopt;
    }
    return rig;
}

std::optional<FigureRig> FigureRig::Load(const std::filesystem::path& folder, std::string& error) {
    const std::filesystem::path file = folder / "rig.json";
    std::optional<std::string> text = ReadWholeFile(file);
    if (!text) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::optional<FigureRig> rig = Parse(*text, folder.filename().string(), file.string(), error);
    if (!rig) {
        return std::nullopt;
    }
    // The reader checks only the form of a file name; whether the file exists is checked here, so
    // Parse alone works on text without a folder.
    for (size_t i = 0; i < rig->parts.size(); ++i) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(folder / rig->parts[i].file, ignored)) {
            error = file.string() + ": parts[" + std::to_string(i) + "].file: \"" + rig->parts[i].file
                + "\" is not in the figure's folder";
            return std::nullopt;
        }
    }
    return rig;
}

Pose FigureRig::Sample(const std::string& animation, double timeSeconds) const {
    auto found = animations.find(animation);
    if (found == animations.end()) {
        // insert reports true only for a name not seen before, which limits the warning to the
        // first request.
        if (warnedNames.insert(animation).second) {
            spdlog::warn("Figure {0} has no animation \"{1}\"; playing \"{2}\"", name, animation, fallback);
        }
        // The reader sets fallback to an animation it has stored, so this lookup succeeds for any
        // rig that Parse returned.
        found = animations.find(fallback);
    }
    const RigAnimation& clip = found->second;
    double t = std::isfinite(timeSeconds) ? timeSeconds : 0.0;
    if (clip.loop) {
        t = std::fmod(t, clip.period);
        // fmod keeps the sign of its first argument: with a period of 1.2, a time of -0.3 stays
        // -0.3 and becomes 0.9 here.
        if (t < 0) {
            t += clip.period;
        }
        // After many laps rounding can leave t a hair below the period: that is the next lap's start.
        if (clip.period - t < clip.period * 1e-9) {
            t = 0.0;
        }
    } else {
        t = std::clamp(t, 0.0, clip.period);
    }

    Pose pose;
    pose.animation = found->first;
    // Slots follow the drawing order of the parts while the loop fills them in evaluation order,
    // so the array needs its full size before the first write.
    pose.parts.resize(parts.size());
    for (const int index : evaluationOrder) {
        const RigPart& part = parts[static_cast<size_t>(index)];
        const auto channels = clip.channels.find(index);
        // Falls back to the rest value when the part, or this one channel of it, is not animated.
        const auto value = [&](ChannelKind kind, double rest) {
            if (channels == clip.channels.end()) {
                return rest;
            }
            const auto channel = channels->second.find(kind);
            return channel == channels->second.end() ? rest : channel->second.Evaluate(t, clip.period);
        };
        bool visible = part.visible;
        if (clip.show.contains(part.name)) {
            visible = true;
        }
        // Hide is tested after show, so a part named in both is hidden; a visible channel then
        // overrides both switches.
        if (clip.hide.contains(part.name)) {
            visible = false;
        }
        visible = value(ChannelKind::Visible, visible ? 1.0 : 0.0) >= 0.5;

        PartTransform& out = pose.parts[static_cast<size_t>(index)];
        // Points into this rig's parts, so the pose must not be used after the rig is destroyed or
        // its parts are replaced.
        out.part = &part;
        const double scale = value(ChannelKind::Scale, 1.0);
        out.scaleX = scale * value(ChannelKind::ScaleX, 1.0);
        out.scaleY = scale * value(ChannelKind::ScaleY, 1.0);
        out.rotation = part.rotation + value(ChannelKind::Rotation, 0.0);
        out.alpha = std::clamp(value(ChannelKind::Alpha, 1.0), 0.0, 1.0);
        out.visible = visible;
        const double dx = value(ChannelKind::X, 0.0);
        const double dy = value(ChannelKind::Y, 0.0);
        if (part.parentIndex < 0) {
            out.x = part.attach[0] + dx;
            out.y = part.attach[1] + dy;
            continue;
        }
        // The child hangs on a point of its parent's picture, so it follows the parent's turn and scale.
        const RigPart& parentPart = parts[static_cast<size_t>(part.parentIndex)];
        const PartTransform& parent = pose.parts[static_cast<size_t>(part.parentIndex)];
        // Measures from the parent's pivot, since the parent turns and scales about it: attach 50,
        // pivot 30, dx 0 and a parent scale of 2 give 40.
        const double localX = (part.attach[0] - parentPart.pivot[0] + dx) * parent.scaleX;
        const double localY = (part.attach[1] - parentPart.pivot[1] + dy) * parent.scaleY;
        const double radians = parent.rotation * std::numbers::pi / 180.0;
        // With y down, a positive angle turns clockwise: a local point (10, 0) under a parent
        // turned 90 degrees lands 10 below the parent's pivot.
        out.x = parent.x + localX * std::cos(radians) - localY * std::sin(radians);
        out.y = parent.y + localX * std::sin(radians) + localY * std::cos(radians);
        out.rotation += parent.rotation;
        out.scaleX *= parent.scaleX;
        out.scaleY *= parent.scaleY;
        out.alpha *= parent.alpha;
        out.visible = out.visible && parent.visible;
    }
    return pose;
}
