#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/Scene.h"

namespace {

// Writes each lifecycle call, with its name and the frame, into a shared journal.
class Logged : public Controller {
public:
    Logged(std::vector<std::string>* journal, std::string label) : journal(journal), label(std::move(label)) {}

    Logged* peer = nullptr;

    void Awake() override { Note(peer ? "Awake sees peer" : "Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update(double) override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    std::vector<std::string>* journal;
    std::string label;

    void Note(const std::string& what) {
        journal->push_back(label + " " + what + " " + std::to_string(scene()->frameCount()));
    }
};

class ControllerTest : public ::testing::Test {
protected:
    // Declared first: the scene writes to it while it is torn down.
    std::vector<std::string> journal;
    Scene scene{"Lifecycle"};

    Logged* Add(Node* node, const std::string& label) {
        return node->AddComponent<Logged>(&journal, label);
    }
};

TEST_F(ControllerTest, ABuiltSceneWakesAfterWiringThenStartsBeforeTheFirstUpdate) {
    scene.Build([&](Scene& s) {
        Logged* a = Add(s.CreateNode("A"), "a");
        Logged* b = Add(s.CreateNode("B"), "b");
        a->peer = b;
        Node* hidden = s.CreateNode("Hidden");
        hidden->SetActive(false);
        Add(hidden, "h");
        EXPECT_TRUE(journal.empty()) << "nothing wakes while the builder runs";
    });
    scene.Frame(0.1);
    scene.Frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "a Awake sees peer 0", "a OnEnable 0", "b Awake 0", "b OnEnable 0", "h Awake 0",
                           "a Start 1", "b Start 1", "a Update 1", "b Update 1", "a Update 2", "b Update 2"}));

    journal.clear();
    scene.FindNode("Hidden")->SetActive(true);
    scene.Frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"h OnEnable 2", "h Start 3", "a Update 3", "b Update 3",
                                                 "h Update 3"}));
}

// Adds a controller to the running scene during its Update on frame 2.
class Spawner : public Controller {
public:
    std::vector<std::string>* journal = nullptr;
    void Update(double) override {
        if (scene()->frameCount() == 2) {
            // Wakes inside AddComponent, so what it needs comes through its constructor.
            scene()->CreateNode("Spawned")->AddComponent<Logged>(journal, "s");
        }
    }
};

TEST_F(ControllerTest, AControllerAddedToARunningSceneWakesAtOnceAndStartsNextFrame) {
    scene.CreateNode("Spawner")->AddComponent<Spawner>()->journal = &journal;
    for (int i = 0; i < 3; ++i) {
        scene.Frame(0.1);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"s Awake 2", "s OnEnable 2", "s Start 3", "s Update 3"}));
}

TEST_F(ControllerTest, HidingOrDisablingStopsUpdatesAndDestroyDisablesFirst) {
    Node* panel = scene.CreateNode("Panel");
    Logged* logged = Add(panel->AddChild("Row"), "r");
    scene.Frame(0.1);
    journal.clear();

    panel->SetActive(false);
    scene.Frame(0.1);
    panel->SetActive(true);
    logged->SetEnabled(false);
    scene.Frame(0.1);
    logged->SetEnabled(true);
    scene.Frame(0.1);
    panel->Destroy();
    scene.Frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"r OnDisable 1", "r OnEnable 2", "r OnDisable 2",
                                                 "r OnEnable 3", "r Update 4", "r Update 5", "r OnDisable 5",
                                                 "r OnDestroy 5"}));
}

}  // namespace
