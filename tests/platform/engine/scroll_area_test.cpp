#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/ScrollArea.h"

namespace {

// A 1000-unit-high view over content of the given height, standing on its bottom edge.
class ScrollAreaTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    Scene scene{"Scroll"};
    ScrollArea* area = nullptr;

    void Make(float contentHeight) {
        Node* view = scene.CreateNode("View");
        view->SetLocalPosition({540.0f, 960.0f});
        view->SetSize({1080.0f, 1000.0f});
        area = view->AddComponent<ScrollArea>();
        area->content = scene.CreateNode("Content", view);
        area->content->SetPivot({0.5f, 0.0f});
        area->content->SetSize({1080.0f, contentHeight});
        area->content->SetLocalPosition({0.0f, -500.0f});
    }

    float ContentY() const { return area->content->localPosition().y; }
};

TEST_F(ScrollAreaTest, TheFirstLookReadsThePositionFromWhereTheContentStands) {
    Make(3000.0f);
    area->verticalNormalizedPosition = 0.7f;   // not applied: the layout stands
    area->Step(kFrame);
    EXPECT_FLOAT_EQ(ContentY(), -500.0f);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition, 0.0f);
}

TEST_F(ScrollAreaTest, APositionTheGameWritesMovesTheContent) {
    Make(3000.0f);
    area->Step(kFrame);
    area->verticalNormalizedPosition = 1.0f;
    area->Step(kFrame);
    EXPECT_FLOAT_EQ(ContentY(), -2500.0f);
    area->verticalNormalizedPosition = 0.5f;
    area->Step(kFrame);
    EXPECT_FLOAT_EQ(ContentY(), -1500.0f);
}

TEST_F(ScrollAreaTest, ContentTheGameMovesOrGrowsGivesThePositionBack) {
    Make(3000.0f);
    area->Step(kFrame);
    area->content->SetLocalPosition({0.0f, -1000.0f});
    area->Step(kFrame);
    EXPECT_NEAR(area->verticalNormalizedPosition, 0.25f, 1e-6f);
    // A taller tree, still shown from the same place: the same offset is a smaller share.
    area->content->SetSize({1080.0f, 5000.0f});
    area->Step(kFrame);
    EXPECT_FLOAT_EQ(ContentY(), -1000.0f);
    EXPECT_NEAR(area->verticalNormalizedPosition, 0.125f, 1e-6f);
}

TEST_F(ScrollAreaTest, DragsStopAtTheEndsAndShortContentStays) {
    Make(3000.0f);
    EXPECT_FLOAT_EQ(area->Drag(300.0f), 0.0f) << "already at the bottom end";
    EXPECT_FLOAT_EQ(area->Drag(-700.0f), -700.0f);
    EXPECT_FLOAT_EQ(area->Drag(-5000.0f), -1300.0f);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition, 1.0f);

    Make(800.0f);
    EXPECT_FLOAT_EQ(area->Drag(-100.0f), 0.0f);
    EXPECT_FLOAT_EQ(ContentY(), -500.0f);
}

// The game asks for the top of the list (a new row went in there) while the player's input is
// under way: whatever the input does next starts from the place the game asked for.
struct WriteCase {
    const char* name;
    std::function<void(ScrollArea&)> beforeTheWrite;
    std::function<void(ScrollArea&)> afterTheWrite;
    float expectedY;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class GameWrites : public ScrollAreaTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(GameWrites, APositionTheGameWritesIsNeverLostToTheInput) {
    const WriteCase& c = GetParam();
    Make(3000.0f);
    area->content->SetLocalPosition({0.0f, -1500.0f});  // halfway
    area->Step(kFrame);
    c.beforeTheWrite(*area);
    area->verticalNormalizedPosition = 1.0f;
    c.afterTheWrite(*area);
    for (int i = 0; i < 60; ++i) {
        area->Step(kFrame);
    }
    EXPECT_FLOAT_EQ(ContentY(), c.expectedY);
    EXPECT_FALSE(area->flinging());
}

INSTANTIATE_TEST_SUITE_P(Input, GameWrites, testing::Values(
    WriteCase{"NoneTheNextFrameShowsTheTop", [](ScrollArea&) {}, [](ScrollArea&) {}, -2500.0f},
    WriteCase{"ADragMovesOnFromTheTop", [](ScrollArea&) {}, [](ScrollArea& area) { area.Drag(100.0f); }, -2400.0f},
    WriteCase{"AFlingUnderwayStops", [](ScrollArea& area) { area.Fling(3000.0f); }, [](ScrollArea&) {}, -2500.0f}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
