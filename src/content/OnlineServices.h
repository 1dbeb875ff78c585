#pragma once

#include "content/GameServices.h"

class Scene;

// The name of the node that holds the online controllers, kept across scenes.
inline constexpr const char* kOnlineServicesNode = "OnlineServices";

// Makes the online controllers on one node kept across scenes and wires them with the services,
// unless the scene that is being left already holds that node (it then moves into this scene
// with its controllers, their state and their tasks). Called by the splash and the playing
// scene, so the playing scene has them even when no splash ran before it.
void AddOnlineServices(Scene& scene, const GameServices& services);
