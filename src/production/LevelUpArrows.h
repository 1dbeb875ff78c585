#pragma once

#include <array>

class Node;
class Wiring;

// The three level-up arrows on a station's level button, for 1, 10 and 50 affordable levels.
using LevelUpArrows = std::array<Node*, 3>;

// Shows each arrow whose number of levels the player can afford now.
void ShowLevelUpArrows(const LevelUpArrows& arrows, int affordable);
// Lists the three arrows among the references the scene builder must set.
void NeedLevelUpArrows(Wiring& wiring, const LevelUpArrows& arrows);
