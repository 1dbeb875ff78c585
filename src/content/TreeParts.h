#pragma once

#include <string>

#include "platform/engine/Vec2.h"
#include "production/LevelUpArrows.h"

class ManagerController;
class Node;
class ProductionChain;
class Text;

// Pieces the views of the tree share, and the builders of its stations.

// A hint that points down at what to tap; hidden until the guided step shows it.
Node* Hint(Node& parent, const std::string& name, Vec2 position, const std::string& text);
// A level button: the upgrade arrow and the level number, which it returns.
Text* LevelButton(Node& parent, Vec2 position);
// The three level-up arrows along the top of a level button, hidden until the fruit affords them.
LevelUpArrows BuildLevelUpArrows(Node& button);
// An empty point that marks where walkers go.
Node* Marker(Node& parent, const std::string& name, Vec2 position);
// An empty fairy seat; once a fairy is assigned, its figure on the seat, and its skill button with
// the countdown on it where the station has room, placed from the seat's centre (by default on
// its lower left).
ManagerController* ManagerSlot(Node& parent, Vec2 position, Vec2 skillPosition = {-94.0f, -28.0f});

// One branch view: shaft and trunk piece with its branch, the box at the lift's stop, the bird
// at the fruit, the carriers' group, labels, level button, fairy seat and the guided hints.
Node* BuildBranchView(Node& parent);
// The lift cabin at home in the shaft, with the monkey, the fruit it carries and its load text.
void BuildLift(Node& content, ProductionChain& chain);
// The lift's pile, level button, fairy seat and hints at the foot of the tree.
void BuildLiftPanels(Node& base, ProductionChain& chain);
// The silo with its counter, pot, sellers' group, level button and fairy seat.
void BuildSilo(Node& base, ProductionChain& chain);
