#include "content/GameSceneParts.h"

void BuildBoosts(Node& root, Node& popups, GameSceneServices& scene) {
    (void)root;
    (void)popups;
    (void)scene;
}
