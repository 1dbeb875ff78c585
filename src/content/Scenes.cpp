#include "content/Scenes.h"

#include "content/GameScene.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/PopupEntrance.h"
#include "content/ViewKit.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Text.h"
#include "shell/IntroController.h"
#include "shell/Loading.h"
#include "shell/StartupExit.h"
#include "shell/Tracking.h"

namespace {

// The maker's name on the intro card.
constexpr const char* kStudioName = "Fernlight Games";

// Seconds the splash's loading bar takes.
constexpr float kLoadingSeconds = 3.0f;

void AddTracking(Scene& scene, const GameServices& services) {
    auto* tracking = scene.CreateNode("Tracking")->AddComponent<Tracking>();
    tracking->analytics = services.analytics;
    tracking->store = services.store;
}

// The studio card, shown while the intro waits.
void BuildIntroScene(Scene& scene, const GameServices& services) {
    AddTracking(scene, services);
    scene.CreateNode("Intro")->AddComponent<IntroController>();
    Node& root = scene.root();
    ViewKit::Tint(root, "Backdrop", Palette::kWhite, Layout::kCentre, Layout::kScreen);
    Image* card = ViewKit::Sprite(root, "StudioCard", "studio_card", Layout::kCentre, Layout::kScreen);
    card->node()->AddComponent<PopupEntrance>();
    // Under the card's mark, and popping in with it.
    ViewKit::Label(*card->node(), "StudioName", kStudioName, {0.0f, -190.0f}, {900.0f, 130.0f}, 92.0f, Palette::kBark);
}

// The logo over the sky and the loading bar with its percentage.
void BuildSplashScene(Scene& scene, const GameServices& services) {
    AddTracking(scene, services);
    Node& root = scene.root();
    ViewKit::Sprite(root, "Sky", "sky", Layout::kCentre, Layout::kScreen);
    ViewKit::Sprite(root, "Hills", "hills", {540.0f, 420.0f}, {1080.0f, 600.0f});
    ViewKit::Sprite(root, "Ground", "ground", {540.0f, 150.0f}, {1080.0f, 300.0f});
    Image* logo = ViewKit::Sprite(root, "Logo", "logo", {540.0f, 1180.0f}, {900.0f, 560.0f});
    logo->node()->AddComponent<PopupEntrance>();

    Image* frame = ViewKit::Sprite(root, "ProgressFrame", "ui/progress_frame", {540.0f, 640.0f}, {800.0f, 80.0f});
    Image* fill = ViewKit::Sprite(*frame->node(), "ProgressFill", "ui/progress_fill", {}, {780.0f, 62.0f});
    fill->fillAmount = 0.0f;
    Text* percent = ViewKit::OutlinedLabel(root, "ProgressText", "0%", {540.0f, 540.0f}, {400.0f, 80.0f}, 56.0f);
    ViewKit::OutlinedLabel(root, "Tagline", "Grow the tree, plant real ones", {540.0f, 860.0f}, {900.0f, 70.0f},
                           44.0f);

    Node* splash = scene.CreateNode("Splash");
    auto* loading = splash->AddComponent<Loading>();
    loading->loadingTime = kLoadingSeconds;
    loading->progressText = percent;
    loading->progressFill = fill;
    splash->AddComponent<StartupExit>();
}

}  // namespace

void RegisterScenes(SceneManager& sceneManager, const GameServices& services) {
    sceneManager.Register("Intro", [services](Scene& scene) { BuildIntroScene(scene, services); });
    sceneManager.Register("Splash", [services](Scene& scene) { BuildSplashScene(scene, services); });
    sceneManager.Register("Game", [services](Scene& scene) { BuildGameScene(scene, services); });
}
