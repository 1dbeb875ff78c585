#pragma once

#include "platform/engine/Color.h"

// The colours of texts and plain panels; the pictures bring their own.
struct Palette {
    static constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kOutline{0.24f, 0.15f, 0.07f, 1.0f};
    static constexpr Color kBark{0.36f, 0.22f, 0.1f, 1.0f};
    static constexpr Color kLeaf{0.2f, 0.5f, 0.16f, 1.0f};
    static constexpr Color kDim{0.05f, 0.08f, 0.12f, 0.6f};
    static constexpr Color kNight{0.1f, 0.16f, 0.12f, 1.0f};
    // The soil at the foot of the ground band, behind the footer's curved top.
    static constexpr Color kSoil{0.5f, 0.325f, 0.17f, 1.0f};
    // Pieces of the tree not grown yet.
    static constexpr Color kLocked{0.78f, 0.84f, 0.9f, 0.55f};
};
