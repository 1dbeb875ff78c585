/*
 * Checks how ScrollSync keeps a scroll area's normalised position and the place of its content in
 * step, whichever of the two was changed. Most tests call Update once so that the sync takes its
 * first reading, change one side, then call Update again and look at the other. Position 0 is
 * content resting on the view's bottom edge, and 1 is content moved down until its top meets the
 * view's top.
 */
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/engine/ScrollArea.h"
#include "platform/sdl/ScrollSync.h"

namespace {

// A 1000-unit-high view over content of the given height, standing on its bottom edge.
class ScrollSyncTest : public testing::Test {
protected:
    Scene scene{"Scroll"};
    ScrollArea* area = nullptr;
    ScrollSync sync;

    void Make(float contentHeight) {
        Node* view = scene.CreateNode("View");
        view->SetLocalPosition({540.0f, 960.0f});
        view->SetSize({1080.0f, 1000.0f});
        area = view->AddComponent<ScrollArea>();
        area->content = scene.CreateNode("Content", view);
        area->content->SetPivot({0.5f, 0.0f});
        area->content->SetSize({1080.0f, contentHeight});
        // Half the view's height below its origin. With the content's pivot on its bottom edge,
        // this is position 0.
        area->content->SetLocalPosition({0.0f, -500.0f});
    }

    float ContentY() const { return area->content->localPosition().y; }
};

TEST_F(ScrollSyncTest, TheFirstLookReadsThePositionFromWhereTheContentStands) {
    Make(3000.0f);
    area->verticalNormalizedPosition = 0.7f;   // not applied: the layout stands
    sync.Update(*area);
    EXPECT_FLOAT_EQ(ContentY(), -500.0f);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition, 0.0f);
}

TEST_F(ScrollSyncTest, APositionTheGameWritesMovesTheContent) {
    Make(3000.0f);
    sync.Update(*area);
    area->verticalNormalizedPosition = 1.0f;
    sync.Update(*area);
    // The content can travel 3000 - 1000 = 2000, so position 1 is -500 - 2000 and position 0.5 is
    // -500 - 1000.
    EXPECT_FLOAT_EQ(ContentY(), -2500.0f);
    area->verticalNormalizedPosition = 0.5f;
    sync.Update(*area);
    EXPECT_FLOAT_EQ(ContentY(), -1500.0f);
}

TEST_F(ScrollSyncTest, ContentTheGameMovesOrGrowsGivesThePositionBack) {
    Make(3000.0f);
    sync.Update(*area);
    area->content->SetLocalPosition({0.0f, -1000.0f});
    sync.Update(*area);
    EXPECT_NEAR(area->verticalNormalizedPosition, 0.25f, 1e-6f);
    // A taller tree, still shown from the same place: the same offset is a smaller share.
    area->content->SetSize({1080.0f, 5000.0f});
    sync.Update(*area);
    EXPECT_FLOAT_EQ(ContentY(), -1000.0f);
    // The travel is now 5000 - 1000 = 4000, and the content stands 500 into it: 500 / 4000.
    EXPECT_NEAR(area->verticalNormalizedPosition, 0.125f, 1e-6f);
}

TEST_F(ScrollSyncTest, DragsStopAtTheEndsAndShortContentStays) {
    Make(3000.0f);
    EXPECT_FLOAT_EQ(sync.Drag(*area, 300.0f), 0.0f) << "already at the bottom end";
    EXPECT_FLOAT_EQ(sync.Drag(*area, -700.0f), -700.0f);
    // Drag returns the distance really moved: 700 of the 2000 is used up, so 1300 remain.
    EXPECT_FLOAT_EQ(sync.Drag(*area, -5000.0f), -1300.0f);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition, 1.0f);

    Make(800.0f);
    // Content of 800 is shorter than the view, so there is no travel at all.
    EXPECT_FLOAT_EQ(sync.Drag(*area, -100.0f), 0.0f);
    EXPECT_FLOAT_EQ(ContentY(), -500.0f);
}

}  // namespace
