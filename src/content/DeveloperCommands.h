#pragma once

#include <string>

#include "platform/engine/ScriptCommandHandler.h"

// The developer commands of the playing scene, for scripted demos: they set a world up through
// the same hub and chain operations the game uses, with no price paid.
//   add-branch [count]                          adds branches on top of the tree
//   add-fruit <amount>, add-crystals <count>    adds money
//   hire kitchen <floor>|lift|silo [rank] [skill]  seats a new fairy (rank and skill as numbers)
//   tree-coins <count>                          adds tree coins through the developers' field
class DeveloperCommands : public ScriptCommandHandler {
public:
    std::string Run(const std::string& command) override;
};
