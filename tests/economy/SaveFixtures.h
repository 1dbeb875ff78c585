#pragma once

#include <functional>
#include <memory>

#include "economy/Configuration.h"
#include "hub/DataManager.h"
#include "platform/engine/Scene.h"

// The tuning values the save record reads: its key, the start money and the barrier step.
inline Configuration SaveTestConfiguration() {
    Configuration configuration;
    configuration.general.dataName = "quillfern-save";
    configuration.general.startCash = 250.0;
    configuration.general.startDiamond = 20;
    configuration.kitchen.barrierStep = 5;
    return configuration;
}

// A playing scene that holds only a wired DataManager, which has loaded by the time it returns.
class SaveScene {
public:
    SaveScene(const Configuration& configuration, PreferenceStore& store, const Clock& clock)
        : scene(std::make_unique<Scene>("Game")) {
        Scene::SetCurrent(scene.get());
        scene->Build([&](Scene& built) {
            manager = built.CreateNode("DataManager")->AddComponent<DataManager>();
            manager->configuration = &configuration;
            manager->store = &store;
            manager->clock = &clock;
        });
    }

    std::unique_ptr<Scene> scene;
    DataManager* manager = nullptr;
};
