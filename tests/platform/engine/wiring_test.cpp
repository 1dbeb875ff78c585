#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/engine/Wiring.h"

namespace {

// A view controller with two references its builder must set and one it may leave.
class Gauge : public Controller {
public:
    Node* needle = nullptr;
    Node* dial = nullptr;
    Node* shine = nullptr;

protected:
    void RequiredFields(Wiring& wiring) const override { wiring.Need("needle", needle).Need("dial", dial); }
};

long NotWiredLines(const LogCapture& log) {
    auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find(kNotWired) != std::string::npos; });
}

TEST(WiringTest, AReferenceLeftUnsetIsNamedOnceWithItsPath) {
    LogCapture log;
    Scene scene("Game");
    scene.Build([](Scene& built) {
        Node* panel = built.CreateNode("Panel");
        Node* holder = panel->AddChild("Speed");
        auto* gauge = holder->AddComponent<Gauge>();
        gauge->dial = panel;
    });
    for (int frame = 0; frame < 3; ++frame) {
        scene.Frame(1.0 / 60.0);
    }
    EXPECT_TRUE(log.Contains("error: Game/Panel/Speed: Gauge.needle is not wired"));
    EXPECT_EQ(NotWiredLines(log), 1) << "once at wake, not every frame, and never for what is wired";
}

TEST(WiringTest, AFullyWiredControllerAndOneMadeLaterFromATemplateAreCheckedAlike) {
    LogCapture log;
    Scene scene("Game");
    Node* content = scene.CreateNode("Content");
    Template complete([](Node& parent) {
        Node* view = parent.AddChild("Complete");
        auto* gauge = view->AddComponent<Gauge>();
        gauge->needle = gauge->dial = view;
        return view;
    });
    Template forgetful([](Node& parent) {
        Node* view = parent.AddChild("Forgetful");
        view->AddComponent<Gauge>()->needle = view;
        return view;
    });
    complete.Instantiate(*content);
    EXPECT_EQ(NotWiredLines(log), 0);
    forgetful.Instantiate(*content);
    EXPECT_TRUE(log.Contains("Game/Content/Forgetful: Gauge.dial is not wired"));
    EXPECT_EQ(NotWiredLines(log), 1);
}

}  // namespace
