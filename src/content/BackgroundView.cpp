#include <string>

#include "content/CloudDrift.h"
#include "content/GameSceneParts.h"
#include "content/Layout.h"
#include "content/Palette.h"
#include "content/ViewKit.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"

namespace {

struct CloudPlace {
    const char* sprite;
    Vec2 position;
    Vec2 size;
    float speed;
};

constexpr CloudPlace kClouds[] = {
    {"cloud_0", {160.0f, 1530.0f}, {300.0f, 150.0f}, 14.0f},
    {"cloud_2", {880.0f, 1310.0f}, {360.0f, 162.0f}, -9.0f},
    {"cloud_1", {420.0f, 1060.0f}, {230.0f, 123.0f}, 6.0f},
};

}  // namespace

void BuildBackground(Node& root) {
    Node* background = ViewKit::Group(root, "Background", {}, Layout::kScreen);
    ViewKit::Sprite(*background, "Sky", "sky", Layout::kCentre, Layout::kScreen);
    int index = 0;
    for (const CloudPlace& place : kClouds) {
        Image* cloud = ViewKit::Sprite(*background, "Cloud" + std::to_string(index++), place.sprite, place.position,
                                       place.size);
        cloud->color.a = 0.9f;
        cloud->node()->AddComponent<CloudDrift>()->speed = place.speed;
    }
    // The footer's top curves down at the window's edges; soil, not sky, shows there. It reaches
    // only up to the tree's window, so a tree scrolled up still has sky above the footer.
    ViewKit::Tint(*background, "SoilUnderFooter", Palette::kSoil, {Layout::kWidth * 0.5f, Layout::kFooterHeight * 0.5f},
                  {Layout::kWidth, Layout::kFooterHeight});
}
