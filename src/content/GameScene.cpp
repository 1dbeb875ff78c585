/*
 * Assembles the playing scene. BuildGameScene creates the service objects, hands them the shared
 * configuration, store, clock and the like, and collects them in a GameSceneServices that the view
 * builders receive in turn. The Wire functions then join the parts through events and callbacks,
 * so that the parts need not look each other up. Order matters throughout: saved data comes first,
 * services exist before they are wired, and views exist before anything searches for them.
 */
#include "content/GameScene.h"

#include "content/AdClipView.h"
#include "content/DeveloperCommands.h"
#include "content/GameSceneParts.h"
#include "content/OnlineServices.h"
#include "hub/DataManager.h"
#include "hub/GameManager.h"
#include "online/AdController.h"
#include "rewards/ObjectPool.h"
#include "economy/Database.h"
#include "rewards/OfflinePopup.h"
#include "rewards/Inventory.h"
#include "economy/GameProcess.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "shell/InfoScreenCotroller.h"
#include "production/ProductionChain.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"
#include "online/DatabaseController.h"
#include "online/DynamiclinkController.h"
#include "online/LocalNotificationController.h"
#include "world/BadgeController.h"
#include "world/BarrierController.h"
#include "world/BranchMilestone.h"
#include "world/DailyFreeSpin.h"
#include "world/SpinWheelScreenController.h"
#include "world/ToucanController.h"
#include "world/TreeController.h"

namespace {

// The effect catalogue: every name the game plays, at its volume.
const std::vector<SoundManager::Audio> kSoundtrack = {
    {0.7f, "Popup"},   {1.0f, "Srprise"},  {0.8f, "Notification"}, {0.6f, "Cash"},      {0.8f, "Collect"},
    {0.8f, "Paper"},   {1.0f, "Rewarded"}, {0.9f, "Boost"},        {0.8f, "Upgrade"},   {0.8f, "SpinWheel"},
    {1.0f, "SpinWin"}, {0.9f, "Yawning"},  {0.9f, "bag_blast"},    {0.8f, "flight_tap"},
};
constexpr const char* kMusic = "Music";

// Puts a new component on a node of its own and returns a plain pointer, meant for filling in
// fields and wiring.
template <class T>
T* Service(Scene& scene, const char* name) {
    return scene.CreateNode(name)->AddComponent<T>();
}

// What follows the hub's announcements, in the order the hub's steps need: the stations are
// built before any service that reads them.
void WireHub(GameManager& hub, const GameSceneServices& parts) {
    // The listeners capture copies of these pointers, not parts: parts is a local of
    // BuildGameScene and is gone by the time the events fire.
    ProductionChain* chain = parts.chain;
    BranchMilestone* milestones = parts.milestones;
    // Has to stay the first subscription to onStart, since the later ones work with the stations
    // it builds.
    hub.onStart.Subscribe([chain] { chain->Build(); });
    BarrierController* barrier = parts.barrier;
    hub.onStart.Subscribe([barrier] { barrier->Initialize(); });
    hub.onBranchCountChange.Subscribe([barrier](int) { barrier->Refresh(); });
    // Subscribed ahead of the milestone payment for the same event, so the new kitchen is there
    // before its reward is paid.
    hub.onKitchenUnlock.Subscribe([chain](int floor) { chain->AddKitchen(floor); });
    hub.onManagerStepDue.Subscribe([chain] { chain->ShowManagerStep(); });
    hub.onBranchCountChange.Subscribe([milestones](int count) { milestones->HandleBranchMilestone(count); });
    // The event carries a floor, while the milestone is asked for one higher: floor 4 pays
    // milestone 5.
    hub.onKitchenUnlock.Subscribe([milestones](int floor) { milestones->PayMilestone(floor + 1); });
    hub.onStart.Subscribe([milestones] { milestones->OfferPendingReward(); });
    // A question rather than an event: the hub calls it when it needs the figure and gets the
    // chain's value of that moment.
    hub.managedThroughput = [chain] { return chain->ManagedThroughput(); };
    BadgeController* badges = parts.badges;
    hub.onStart.Subscribe([badges] { badges->CheckTreeBadgeAtStart(); });
    hub.onTotalReferalChange.Subscribe([badges](int total) { badges->CheckReferralBadge(total); });
}

// The events that earn badges, and the free spins' reminders. The online services outlive the
// scene, so they reach the scene's badges, and the reminders, through the instances of the moment.
void WireBadgesAndReminders(Scene& scene, const GameSceneServices& parts) {
    BadgeController* badges = parts.badges;
    // Each receiver gets its own copy of this callback, and all copies lead to the same badge
    // controller.
    auto unlock = [badges](Badge badge) { badges->UnlockBadge(badge); };
    parts.barrier->unlockBadge = unlock;
    parts.tree->unlockBadge = unlock;
    TreeController* tree = parts.tree;
    // Badges and tree call each other: a badge can add trees, and the tree can unlock a badge.
    // Callbacks in both directions join them once both exist.
    badges->updateTree = [tree](float trees) { tree->UpdateTree(trees); };
    // The tree counter's gains reach the cloud through the controller kept across scenes.
    tree->updateTreeCount = [](float trees) {
        // Looked up at each call, not captured. When there is no cloud controller the gain is
        // simply not sent, and the tree's own count is not affected by this callback.
        if (auto* cloud = DatabaseController::TryInstance()) {
            cloud->UpdateTreeCount(trees);
        }
    };
    tree->addTreeCount = [](int wholeTrees) {
        if (auto* cloud = DatabaseController::TryInstance()) {
            cloud->StartTask(cloud->AddTreeCount(wholeTrees));
        }
    };
    badges->bragBadge = [](const std::string& name) {
        if (auto* links = DynamiclinkController::TryInstance()) {
            links->BragBadge(name);
        }
    };
    // This search finds only what is already in the scene, so it must run after the toucans have
    // been built; otherwise their badge callback would silently stay unset.
    if (auto* toucans = scene.FindObjectOfType<ToucanController>()) {
        toucans->unlockBadge = unlock;
    }
    parts.hub->onStart.Subscribe([] {
        if (auto* cloud = DatabaseController::TryInstance()) {
            // Captures nothing on purpose: the cloud controller can still hold this callback after
            // the scene has gone, when a captured badge pointer would dangle. With no badge
            // controller present, the call does nothing.
            cloud->unlockBadge = [](Badge badge) {
                if (auto* current = BadgeController::TryInstance()) {
                    current->UnlockBadge(badge);
                }
            };
        }
    });
    if (parts.spin != nullptr) {
        parts.spin->unlockBadge = unlock;
        // The reminder is named by its unix time, the same kind of value the daily spin passes
        // when it schedules one.
        parts.spin->cancelReminder = [](std::int64_t unixTime) {
            if (auto* reminders = LocalNotificationController::TryInstance()) {
                reminders->CancelAndroidNotification(unixTime);
            }
        };
    }
    if (auto* daily = scene.FindObjectOfType<DailyFreeSpin>()) {
        daily->scheduleReminder = [](std::int64_t unixTime) {
            if (auto* reminders = LocalNotificationController::TryInstance()) {
                reminders->ScheduleAndroidNotification(unixTime);
            }
        };
    }
}

// Boosts won on the wheel wait in the inventory; a collect of the offline earnings opens the wheel
// while free spins wait.
void WireRewardsToTheWheel(const GameSceneServices& parts) {
    SpinWheelScreenController* wheel = parts.spin;
    Inventory* inventory = parts.inventory;
    OfflinePopup* offline = parts.offline;
    // All or nothing: if one of the three is missing, none of the links is made.
    if (wheel == nullptr || inventory == nullptr || offline == nullptr) {
        return;
    }
    wheel->addToInventory = [inventory](const Item& item) { inventory->Add(item); };
    // The spins are counted when the popup asks, so spins won or used since the scene was built
    // are included.
    offline->pendingSpins = [wheel] { return wheel->spinCounter(); };
    offline->openSpinWheel = [wheel] { wheel->OpenScreen(); };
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
    AddOnlineServices(scene, services);

    GameSceneServices parts;
    parts.milestones = Service<BranchMilestone>(scene, "BranchMilestone");
    parts.tree = Service<TreeController>(scene, "TreeController");
    parts.tree->store = services.store;
    parts.sound = Service<SoundManager>(scene, "SoundManager");
    // A pointer into the loaded data, not a copy, so the sound manager sees a changed setting at
    // once. The DataManager has to outlive its use.
    parts.sound->soundSetting = &data->database.soundSetting;
    parts.sound->audioPlayer = services.audio;
    parts.sound->soundtrack = kSoundtrack;
    parts.sound->music = kMusic;
    parts.notification = Service<Notification>(scene, "Notification");
    // Filled in late because the notification is created after the DataManager, which must come
    // first.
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
    parts.badges = Service<BadgeController>(scene, "BadgeController");
    // Runs only after the chain, milestones, barrier and badges exist, because the listeners copy
    // their pointers here; one set later would be captured as it stood now.
    WireHub(*parts.hub, parts);

    Node& root = scene.root();
    // Made before the buttons that open its screens; moved to the front once the rest is there.
    Node* popups = BuildPopups(root, parts, services);
    GameManager* hub = parts.hub;
    // With a cloud controller, the callback travels with the request for the count. Without one it
    // is called at once, so that a caller waiting for it still goes on; an empty callback is
    // skipped.
    hub->fetchTotalTreeCount = [](std::function<void()> shown) {
        if (auto* cloud = DatabaseController::TryInstance()) {
            cloud->StartTask(cloud->GetTreeCount(std::move(shown)));
        } else if (shown) {
            shown();
        }
    };
    // Relies on BuildPopups having filled parts.info. Each time the info screen is shown, the
    // total is fetched anew.
    parts.info->onShown.Subscribe([hub] { hub->UpdateTotalTreeCount(); });
    BuildBackground(root);
    BuildTree(root, parts);
    // Must come before BuildFreeRewards, which looks for the crystal counter in the header and
    // offers no popup without it.
    BuildHeader(root, parts);
    BuildFooter(root, parts);
    BuildBoosts(root, *popups, parts);
    BuildFreeRewards(root, *popups, parts, services);
    BuildOffline(root, *popups, parts, services);
    BuildInventory(root, *popups, parts);
    BuildShare(root, *popups, parts, services);
    BuildLeaderboard(root, *popups, parts, services);
    BuildSpin(root, *popups, parts, services);
    BuildFreeSpins(root, *popups, parts, services);
    // The wheel's tree coins count on the player's tree like every tree reward.
    TreeController* treeCounter = parts.tree;
    parts.spin->updateTree = [treeCounter](float trees) { treeCounter->UpdateTree(trees); };
    // Placed after the offline, inventory and spin builders, because it returns without a word
    // when one of their parts is not set.
    WireRewardsToTheWheel(parts);
    BuildTreeRewards(*popups, parts, services);
    BuildBadges(root, *popups, parts, services);
    // Comes after the builders because it searches the scene for the toucans and the daily spin
    // and skips those it does not find.
    WireBadgesAndReminders(scene, parts);
    BuildHiring(root, *popups, parts);
    BuildUpgrades(root, *popups, parts);
    BuildAdClip(root, services.ads);
    // The views built since then were added to the root after the popups; moving the popups to the
    // end puts them in front again.
    popups->SetAsLastSibling();
    // The header's counter, not another crystal icon of the scene (the barrier has one).
    hub->crystalLayer = popups;
    hub->crystalTarget = root.FindPath("Header/HoneyCrystalsCounter/CrystalIcon");
}
