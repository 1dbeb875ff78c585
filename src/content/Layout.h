#pragma once

#include "hub/GameManager.h"
#include "platform/engine/Vec2.h"

// Where the parts of the screens sit on the 1080 x 1920 portrait canvas (origin bottom left,
// y up), and the measures of the tree.
struct Layout {
    static constexpr float kWidth = 1080.0f;
    static constexpr float kHeight = 1920.0f;
    static constexpr Vec2 kCentre{kWidth * 0.5f, kHeight * 0.5f};
    static constexpr Vec2 kScreen{kWidth, kHeight};

    static constexpr float kHeaderHeight = 260.0f;
    static constexpr float kFooterHeight = 220.0f;
    // The window onto the tree, between footer and header.
    static constexpr float kTreeViewHeight = kHeight - kHeaderHeight - kFooterHeight;

    // One branch of the tree; the lift's rope grows by as much.
    static constexpr float kBranchHeight = GameManager::kRopePerBranch;
    // The foot of the tree: ground, silo, and the lift at home.
    static constexpr float kBaseHeight = 600.0f;
    // Locked trunk pieces above the top branch, and the crown over them.
    static constexpr int kLockedPieces = 4;
    static constexpr float kCrownHeight = 420.0f;

    // Columns of the tree, in content x.
    static constexpr float kShaftX = 120.0f;
    static constexpr float kTrunkX = 420.0f;
    static constexpr Vec2 kTrunkSize{240.0f, kBranchHeight};
    // A branch picture relative to its trunk piece.
    static constexpr Vec2 kBranchOffset{380.0f, -26.0f};
    static constexpr Vec2 kBranchSize{600.0f, 197.0f};
    // Height of the branch's upper side in a branch view, where its carriers walk.
    static constexpr float kWalkY = 104.0f;
    static constexpr float kBoxX = 600.0f;
    static constexpr float kFruitX = 900.0f;
    // The lift cabin at home, above the ground.
    static constexpr Vec2 kCabinHome{kShaftX, 252.0f};
};
