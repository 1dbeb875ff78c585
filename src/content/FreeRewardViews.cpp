#include "content/GameSceneParts.h"

void BuildFreeRewards(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services) {
    (void)root;
    (void)popups;
    (void)scene;
    (void)services;
}
