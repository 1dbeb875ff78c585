#pragma once

#include "content/GameServices.h"

class SceneManager;

// The scene the game opens with.
inline constexpr const char* kFirstScene = "Intro";

// Registers the builders of the scenes "Intro", "Splash" and "Game" with the services they wire
// into their controllers. Then start with sceneManager.LoadScene(kFirstScene).
void RegisterScenes(SceneManager& sceneManager, const GameServices& services);
