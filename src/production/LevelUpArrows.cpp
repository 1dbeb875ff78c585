/*
 * Switches a station's three level-up arrows by the number of affordable levels and registers them
 * as required references.
 */
#include "production/LevelUpArrows.h"

#include <cstddef>

#include "platform/engine/Node.h"
#include "platform/engine/Wiring.h"

namespace {

constexpr std::array<int, 3> kArrowLevels{1, 10, 50};
constexpr const char* kArrowNames[] = {"levelUp 1", "levelUp 10", "levelUp 50"};

}  // namespace

// The thresholds are cumulative: 12 affordable levels show the arrows for 1 and 10, and 0 hides
// all three.
void ShowLevelUpArrows(const LevelUpArrows& arrows, int affordable) {
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        SetShown(arrows[i], affordable >= kArrowLevels[i]);
    }
}

void NeedLevelUpArrows(Wiring& wiring, const LevelUpArrows& arrows) {
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        wiring.Need(kArrowNames[i], arrows[i]);
    }
}
