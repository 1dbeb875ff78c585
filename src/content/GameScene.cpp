#include "content/GameScene.h"

#include "content/AdClipView.h"
#include "content/DeveloperCommands.h"
#include "content/GameSceneParts.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "online/AdController.h"
#include "rewards/ObjectPool.h"
#include "economy/GameProcess.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "shell/InfoScreenCotroller.h"
#include "production/ProductionChain.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"
#include "world/BarrierController.h"
#include "world/BranchMilestone.h"

namespace {

// The effect catalogue: every name the game plays, at its volume.
const std::vector<SoundManager::Audio> kSoundtrack = {
    {0.7f, "Popup"},   {1.0f, "Srprise"},  {0.8f, "Notification"}, {0.6f, "Cash"},      {0.8f, "Collect"},
    {0.8f, "Paper"},   {1.0f, "Rewarded"}, {0.9f, "Boost"},        {0.8f, "Upgrade"},   {0.8f, "SpinWheel"},
    {1.0f, "SpinWin"}, {0.9f, "Yawning"},  {0.9f, "bag_blast"},    {0.8f, "flight_tap"},
};
constexpr const char* kMusic = "Music";

template <class T>
T* Service(Scene& scene, const char* name) {
    return scene.CreateNode(name)->AddComponent<T>();
}

// What follows the hub's announcements, in the order the hub's steps need: the stations are
// built before any service that reads them.
void WireHub(GameManager& hub, const GameSceneServices& parts) {
    ProductionChain* chain = parts.chain;
    BranchMilestone* milestones = parts.milestones;
    hub.onStart.Subscribe([chain] { chain->Build(); });
    BarrierController* barrier = parts.barrier;
    hub.onStart.Subscribe([barrier] { barrier->Initialize(); });
    hub.onBranchCountChange.Subscribe([barrier](int) { barrier->Refresh(); });
    hub.onKitchenUnlock.Subscribe([chain](int floor) { chain->AddKitchen(floor); });
    hub.onManagerStepDue.Subscribe([chain] { chain->ShowManagerStep(); });
    hub.onBranchCountChange.Subscribe([milestones](int count) { milestones->HandleBranchMilestone(count); });
    hub.managedThroughput = [chain] { return chain->ManagedThroughput(); };
}

}  // namespace

void BuildGameScene(Scene& scene, const GameServices& services) {
    // Made first, so that the save is loaded before any other object of the scene wakes.
    auto* data = Service<DataManager>(scene, "DataManager");
    data->configuration = services.configuration;
    data->store = services.store;
    data->clock = services.clock;

    auto* process = Service<GameProcess>(scene, "GameProcess");
    process->configuration = services.configuration;
    process->random = services.random;

    auto* tracking = Service<Tracking>(scene, "Tracking");
    tracking->analytics = services.analytics;
    tracking->store = services.store;

    GameSceneServices parts;
    parts.milestones = Service<BranchMilestone>(scene, "BranchMilestone");
    parts.sound = Service<SoundManager>(scene, "SoundManager");
    parts.sound->soundSetting = &data->database.soundSetting;
    parts.sound->audioPlayer = services.audio;
    parts.sound->soundtrack = kSoundtrack;
    parts.sound->music = kMusic;
    parts.notification = Service<Notification>(scene, "Notification");
    data->notification = parts.notification;

    parts.ads = Service<AdController>(scene, "AdController");
    parts.ads->network = services.ads;
    parts.pool = Service<ObjectPool>(scene, "ObjectPool");

    parts.hub = Service<GameManager>(scene, "GameManager");
    parts.hub->configuration = services.configuration;
    parts.hub->store = services.store;
    parts.hub->backend = services.backend;
    parts.chain = Service<ProductionChain>(scene, "ProductionChain");
    Service<DeveloperCommands>(scene, "DeveloperCommands");
    parts.barrier = Service<BarrierController>(scene, "BarrierController");
    WireHub(*parts.hub, parts);

    Node& root = scene.root();
    // Made before the buttons that open its screens; moved to the front once the rest is there.
    Node* popups = BuildPopups(root, parts, services);
    GameManager* hub = parts.hub;
    parts.info->onShown.Subscribe([hub] { hub->UpdateTotalTreeCount(); });
    BuildBackground(root);
    BuildTree(root, parts);
    BuildHeader(root, parts);
    BuildFooter(root, parts);
    BuildBoosts(root, *popups, parts);
    BuildFreeRewards(root, *popups, parts, services);
    BuildHiring(root, *popups, parts);
    BuildUpgrades(root, *popups, parts);
    BuildAdClip(root, services.ads);
    popups->SetAsLastSibling();
    // The header's counter, not another crystal icon of the scene (the barrier has one).
    hub->crystalLayer = popups;
    hub->crystalTarget = root.FindPath("Header/HoneyCrystalsCounter/CrystalIcon");
}
