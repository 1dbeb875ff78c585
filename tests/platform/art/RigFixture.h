/*
 * Shared helpers for the rig tests: a small valid rig as editable JSON, a parse step that reports
 * errors, and a pose comparison. A test changes the JSON from SmallRig, turns it into a rig with
 * ParseOrFail and may compare its samples with ExpectSamePose.
 */
#pragma once

#include "platform/art/FigureRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

// A two-part rig (an arm hanging on a body) that tests bend into the case they need.
inline nlohmann::json SmallRig() {
    return nlohmann::json::parse(R"({
      "size": [100, 100],
      "parts": [
        {"name": "body", "file": "body.svg", "size": [20, 40], "pivot": [10, 40], "attach": [0, -10]},
        {"name": "arm", "file": "arm.svg", "size": [6, 20], "pivot": [3, 2], "parent": "body", "attach": [20, 40]}
      ],
      "animations": {
        "idle": {"period": 2, "channels": {"body": {"rotation": {"amplitude": 10}}}}
      }
    })");
}

inline FigureRig ParseOrFail(const nlohmann::json& rig) {
    std::string error;
    std::optional<FigureRig> parsed = FigureRig::Parse(rig.dump(), "small", "small.json", error);
    EXPECT_TRUE(parsed) << error;
    // The failure is already recorded above. Returning an empty rig lets the test run on, so
    // callers should check a looked-up part for null before using it.
    return parsed ? std::move(*parsed) : FigureRig();
}

// Two poses match when every part stands in the same place, to rounding.
inline void ExpectSamePose(const Pose& a, const Pose& b, const std::string& what) {
    // Returns from this helper alone, not from the calling test, and keeps the loop from reading
    // past the end of b. Parts are matched by index, so order matters.
    ASSERT_EQ(a.parts.size(), b.parts.size()) << what;
    for (size_t i = 0; i < a.parts.size(); ++i) {
        const PartTransform& p = a.parts[i];
        const PartTransform& q = b.parts[i];
        const std::string where = what + ", part " + p.part->name;
        EXPECT_NEAR(p.x, q.x, 1e-6) << where;
        EXPECT_NEAR(p.y, q.y, 1e-6) << where;
        EXPECT_NEAR(p.rotation, q.rotation, 1e-6) << where;
        EXPECT_NEAR(p.scaleX, q.scaleX, 1e-6) << where;
        EXPECT_NEAR(p.scaleY, q.scaleY, 1e-6) << where;
        EXPECT_NEAR(p.alpha, q.alpha, 1e-6) << where;
        EXPECT_EQ(p.visible, q.visible) << where;
    }
}
