#pragma once

#include "content/GameServices.h"

class AdController;
class BadgeController;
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
class SignInPopup;
class SoundManager;
class SpinWheelScreenController;
class TreeController;
class Notification;
class Inventory;
class OfflinePopup;
class OnboardingController;
class ProductionChain;
class RestaurantController;

// The scene-wide services of the playing scene, made before any view so that buttons can reach them.
struct GameSceneServices {
    GameManager* hub = nullptr;
    ProductionChain* chain = nullptr;
    BranchMilestone* milestones = nullptr;
    TreeController* tree = nullptr;
    SoundManager* sound = nullptr;
    Notification* notification = nullptr;
    SettingPopup* settings = nullptr;
    InfoScreenCotroller* info = nullptr;
    AdController* ads = nullptr;
    ObjectPool* pool = nullptr;
    BoostManager* boosts = nullptr;
    CoinItemPool* coins = nullptr;
    GetFreeCoin* freeCoin = nullptr;
    OfflinePopup* offline = nullptr;
    Inventory* inventory = nullptr;
    BarrierController* barrier = nullptr;
    BadgeController* badges = nullptr;
    SpinWheelScreenController* spin = nullptr;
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
// The share popup opened by the footer's share button, the rate-us prompt at the fifth branch and
// the developers' tree-coin field; the referral's rewards reach scene.boosts.
void BuildShare(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The leaderboard popup, opened from the information screen.
void BuildLeaderboard(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The boost service with its main-screen display and its popup; records it in scene.boosts.
void BuildBoosts(Node& root, Node& popups, GameSceneServices& scene);
// The free honey-crystal offer and the flying coins; records them in scene.freeCoin and scene.coins.
void BuildFreeRewards(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The prize wheel's screen and its prize announcement, opened by the footer's spin button;
// records the screen in scene.spin.
void BuildSpin(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The daily free spin, the toucans that fly past and the free-spin offer of a caught basket;
// after BuildSpin.
void BuildFreeSpins(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The settings' form for the game's own account: it becomes what the settings' sign-in opens.
SignInPopup* BuildSignInForm(Node& canvas, SettingPopup& settings);
// The milestone popup that pays a branch's tree reward, and the lift's rope that follows the cabin.
void BuildTreeRewards(Node& popups, const GameSceneServices& scene, const GameServices& services);
// The introduction's pages inside screen (the hub's OnBoardingScreen), which lead to infoScreen.
OnboardingController* BuildOnboarding(Node& screen, Node& infoScreen);
// The offer of the earnings made while the game was away, paid by the flying coins; records it
// in scene.offline. Built after the free rewards, whose coins it flies.
void BuildOffline(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The stored boosts, opened from the boost popup, with their badges; records it in scene.inventory.
// Built after the boosts, whose popup holds its button.
void BuildInventory(Node& root, Node& popups, GameSceneServices& scene);
// The badge board with its button and the strip of earned badges under the header, and the
// badges' announcement; wires them into scene.badges. After the header.
void BuildBadges(Node& root, Node& popups, GameSceneServices& scene, const GameServices& services);
// The stations' upgrade popups and the fairy overview, opened from the footer.
void BuildUpgrades(Node& root, Node& popups, const GameSceneServices& scene);
// The fairy list of a station kind with its hire buttons, and the sale confirmation.
void BuildHiring(Node& root, Node& popups, GameSceneServices& scene);
// A station's fairy seat, empty or taken, opens the fairy list for that station.
void OpenFairyListFromSeat(KitchenController& kitchen);
void OpenFairyListFromSeat(ElevatorController& elevator);
void OpenFairyListFromSeat(RestaurantController& restaurant);
