#pragma once

#include "content/GameServices.h"

class AdController;
class BarrierController;
class BoostManager;
class BranchMilestone;
class CoinItemPool;
class ElevatorController;
class GetFreeCoin;
class ObjectPool;
class GameManager;
class InfoScreenCotroller;
class KitchenController;
class Node;
class SettingPopup;
class SoundManager;
class Notification;
class ProductionChain;
class RestaurantController;

// The scene-wide services of the playing scene, made before any view so that buttons can reach them.
struct GameSceneServices {
    GameManager* hub = nullptr;
    ProductionChain* chain = nullptr;
    BranchMilestone* milestones = nullptr;
    SoundManager* sound = nullptr;
    Notification* notification = nullptr;
    SettingPopup* settings = nullptr;
    InfoScreenCotroller* info = nullptr;
    AdController* ads = nullptr;
    ObjectPool* pool = nullptr;
    BoostManager* boosts = nullptr;
    CoinItemPool* coins = nullptr;
    GetFreeCoin* freeCoin = nullptr;
    BarrierController* barrier = nullptr;
};

// The sky behind everything, with drifting clouds.
void BuildBackground(Node& root);
// The scrolling tree: the silo and lift at its foot, the branch template, the locked top with the
// barrier, the rope; wired into the hub.
void BuildTree(Node& root, const GameSceneServices& scene);
// The barrier above the top branch, wired into scene.barrier: the sleeping sloth that guards the
// next branch and the clouds that replace it every few branches, with the markers of the next
// milestone and of the crystal rewards.
void BuildBarrier(Node& top, const GameSceneServices& scene);
// The counters along the top and the feature buttons along the bottom.
void BuildHeader(Node& root, const GameSceneServices& scene);
void BuildFooter(Node& root, const GameSceneServices& scene);
// "Popup Canvas": messages, dialogs, the settings and information screens and the crystal template;
// it makes the settings and information controllers and records them in scene.
Node* BuildPopups(Node& root, GameSceneServices& scene, const GameServices& services);
// The boost service with its main-screen display and its popup; records it in scene.boosts.
void BuildBoosts(Node& root, Node& popups, GameSceneServices& scene);
// The free honey-crystal offer and the flying coins; records them in scene.freeCoin and scene.coins.
void BuildFreeRewards(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The stations' upgrade popups and the fairy overview, opened from the footer.
void BuildUpgrades(Node& root, Node& popups, const GameSceneServices& scene);
// The fairy list of a station kind with its hire buttons, and the sale confirmation.
void BuildHiring(Node& root, Node& popups, GameSceneServices& scene);
// A station's fairy seat, empty or taken, opens the fairy list for that station.
void OpenFairyListFromSeat(KitchenController& kitchen);
void OpenFairyListFromSeat(ElevatorController& elevator);
void OpenFairyListFromSeat(RestaurantController& restaurant);
