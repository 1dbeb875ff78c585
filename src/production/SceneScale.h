#pragma once

class Node;

// Canvas units in one scene unit, the unit the production figures measure distances and speeds
// in: a branch is two scene units tall (292 canvas units), so a lift ride past one branch is 2.0.
inline constexpr float kCanvasUnitsPerSceneUnit = 146.0f;

// The straight distance between two markers in scene units; 0 when one is missing.
float SceneDistance(const Node* from, const Node* to);
