#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "hub/GameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace {

// The sprites of every image in the active scene that name no art file: an SVG under
// assets/art, or for an animated figure its rig folder.
std::set<std::string> MissingArt(Scene& scene) {
    const std::filesystem::path art = std::filesystem::path(QF_SOURCE_DIR) / "assets" / "art";
    std::set<std::string> missing;
    for (const Image* image : scene.FindObjectsOfType<Image>()) {
        if (image->sprite.empty()) {
            continue;
        }
        bool figure = image->node()->GetComponent<Animator>() != nullptr;
        std::filesystem::path file = figure ? art / image->sprite / "rig.json" : art / (image->sprite + ".svg");
        if (!std::filesystem::exists(file)) {
            missing.insert(image->sprite);
        }
    }
    return missing;
}

TEST(Art, EverySpriteTheScenesDrawExists) {
    GameHarness game;
    game.scenes().LoadScene("Intro");
    game.Frame();
    EXPECT_EQ(MissingArt(game.scene()), std::set<std::string>{});
    ASSERT_TRUE(game.RunUntilScene("Splash"));
    EXPECT_EQ(MissingArt(game.scene()), std::set<std::string>{});
    ASSERT_TRUE(game.RunUntilScene("Game"));
    game.Frame();
    // The templates too: a branch view and a flying crystal.
    GameManager::Instance().UnlockKitchen();
    GameManager::Instance().SetDiamond(1);
    game.Frame();
    EXPECT_EQ(MissingArt(game.scene()), std::set<std::string>{});
}

}  // namespace
