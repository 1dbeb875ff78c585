#pragma once

#include <string>

#include "platform/engine/Controller.h"

// Carries out the developer commands of a scripted session ("add-branch", "add-fruit 500"...) in
// the scene that offers one; demos use them to set a scene up quickly. Players never reach it.
class ScriptCommandHandler : public Controller {
public:
    // Empty when done; otherwise what was wrong with the command.
    virtual std::string Run(const std::string& command) = 0;
};
