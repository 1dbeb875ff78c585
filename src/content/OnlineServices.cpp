/*
 * Creates one holder node with the online controllers on it and hands each the services it uses.
 * The work is done once per scene manager: a later scene finds the holder in the scene being left
 * and adds nothing. Within the build, the order in which the controllers are added matters, as
 * their first frames follow it.
 */
#include "content/OnlineServices.h"

#include "online/AuthController.h"
#include "online/BackendDependency.h"
#include "online/DatabaseController.h"
#include "online/DynamiclinkController.h"
#include "online/GameServicesController.h"
#include "online/LocalNotificationController.h"
#include "online/LoginController.h"
#include "online/PushMessaging.h"
#include "online/RemoteConfigController.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace {

// The node kept from the scene being left: a new scene is built while the old one is current.
bool KeptFromThePreviousScene(const Scene& scene) {
    Scene* previous = Scene::Current();
    // Both scenes must share a manager, and it must not be null: two scenes without one would
    // compare equal, although nothing would carry the node across.
    return previous != nullptr && previous != &scene && previous->manager() != nullptr &&
           previous->manager() == scene.manager() && previous->root().FindPath(kOnlineServicesNode) != nullptr;
}

}  // namespace

void AddOnlineServices(Scene& scene, const GameServices& services) {
    // The second test covers a repeated call for the same scene, which would otherwise make a
    // second set of controllers.
    if (KeptFromThePreviousScene(scene) || scene.root().FindPath(kOnlineServicesNode) != nullptr) {
        return;
    }
    Node* holder = scene.CreateNode(kOnlineServicesNode);
    // Without a manager the holder is an ordinary node of this scene. The next scene then fails
    // the test for a kept node and builds its own.
    if (scene.manager() != nullptr) {
        scene.manager()->DontDestroyOnLoad(holder);
    }

    // In this order, so that each one's first frame sees the ones it reads already checked.
    auto* dependency = holder->AddComponent<BackendDependency>();
    dependency->backend = services.backend;
    dependency->backendOff = services.backendOff;

    auto* auth = holder->AddComponent<AuthController>();
    auth->backend = services.backend;

    auto* login = holder->AddComponent<LoginController>();
    login->backend = services.backend;
    login->backendOff = services.backendOff;
    login->store = services.store;
    login->clock = services.clock;

    auto* cloud = holder->AddComponent<DatabaseController>();
    cloud->backend = services.backend;
    cloud->store = services.store;

    auto* gameServices = holder->AddComponent<GameServicesController>();
    gameServices->backend = services.backend;

    auto* remoteConfig = holder->AddComponent<RemoteConfigController>();
    remoteConfig->backend = services.backend;
    remoteConfig->store = services.store;

    auto* links = holder->AddComponent<DynamiclinkController>();
    links->backend = services.backend;
    links->system = services.system;
    links->store = services.store;

    auto* reminders = holder->AddComponent<LocalNotificationController>();
    reminders->notifications = services.notifications;
    reminders->store = services.store;
    reminders->clock = services.clock;

    auto* push = holder->AddComponent<PushMessaging>();
    push->backend = services.backend;
}
