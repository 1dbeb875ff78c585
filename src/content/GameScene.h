#pragma once

#include "content/GameServices.h"

class Scene;

// The playing scene: the save manager, the formula service, the hub and the shell's services,
// the tree, the header and footer, and the popups, all wired.
void BuildGameScene(Scene& scene, const GameServices& services);
