/*
 * Drives a SceneManager by hand, one Frame call at a time, to check scene switches, background
 * loads, pause and quit, and nodes kept across scenes. The fixture registers builders that give
 * each scene a Witness, and the Witnesses write into one shared journal, so its order shows what
 * happened before what. A load is only a request until Frame runs, so the tests ask, step a frame
 * and then look at activeScene.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/TaskWaits.h"

namespace {

// Writes its scene's name and what happened to it into a journal that outlives every scene.
class Witness : public Controller {
public:
    std::vector<std::string>* journal = nullptr;
    std::string loadOnFrame2;

    void Awake() override { Note("Awake"); }
    void Update(double) override {
        if (!loadOnFrame2.empty() && scene()->frameCount() == 2) {
            // The request leaves the running scene in place until the end of the frame, so node()
            // is still valid for the note that follows.
            scene()->manager()->LoadScene(loadOnFrame2);
            Note("asked for " + loadOnFrame2);
        }
    }
    void OnApplicationPause(bool paused) override { Note(paused ? "paused" : "resumed"); }
    void OnApplicationQuit() override { Note("quit"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const std::string& what) { journal->push_back(node()->name() + " " + what); }
};

// The analytics service: kept across scenes, unique, counting the frames it has seen.
class Tracking : public Singleton<Tracking> {
public:
    int frames = 0;
    bool kept = false;
    void Awake() override {
        kept = KeepFirstInstance();
        // A copy that is giving way starts no task, so only the kept instance counts frames.
        if (kept) {
            StartTask(Count());
        }
    }

private:
    Task Count() {
        for (;;) {
            // The task runs up to this wait as soon as it starts, so the frame in which Awake runs
            // is not counted.
            co_await NextFrame();
            ++frames;
        }
    }
};

class SceneManagerTest : public ::testing::Test {
protected:
    // Declared first: the scenes write to it while they are torn down.
    std::vector<std::string> journal;
    SceneManager manager;

    SceneManagerTest() {
        for (const char* name : {"Intro", "Splash", "Game"}) {
            // The builder runs long after this loop. Copying the pointer is enough because the
            // names are string literals, and the journal it reaches through this outlives the
            // manager.
            manager.Register(name, [this, name](Scene& scene) {
                Witness* witness = scene.CreateNode(std::string(name) + "Witness")->AddComponent<Witness>();
                // Witness writes to the journal from Awake without a null check, so a scene's
                // components must wake after its builder has returned, not inside AddComponent.
                witness->journal = &journal;
                if (std::string(name) == "Intro") {
                    witness->loadOnFrame2 = "Splash";
                }
            });
        }
    }
};

TEST_F(SceneManagerTest, SwitchesScenesByNameAtTheEndOfTheFrame) {
    ASSERT_TRUE(manager.LoadScene("Intro"));
    EXPECT_EQ(manager.activeScene(), nullptr);
    manager.Frame(0.1);
    ASSERT_NE(manager.activeScene(), nullptr);
    EXPECT_EQ(manager.activeScene()->name(), "Intro");
    EXPECT_EQ(Scene::Current(), manager.activeScene());

    // The first Frame only brought Intro in, so these two are Intro's own frames 1 and 2. Witness
    // asks for Splash in the second, and the switch is complete when that call returns.
    manager.Frame(0.1);
    manager.Frame(0.1);
    EXPECT_EQ(manager.activeScene()->name(), "Splash");
    EXPECT_EQ(Scene::Current(), manager.activeScene());
    EXPECT_EQ(journal, (std::vector<std::string>{"IntroWitness Awake", "IntroWitness asked for Splash",
                                                 "IntroWitness OnDestroy", "SplashWitness Awake"}));
}

TEST_F(SceneManagerTest, AnUnknownSceneIsRefusedAndChangesNothing) {
    manager.LoadScene("Game");
    manager.Frame(0.1);
    LogCapture log;
    EXPECT_FALSE(manager.LoadScene("Shop"));
    // The background form returns an operation even for an unknown name. It ends as done and
    // failed, so code that waits for isDone must also check failed.
    auto operation = manager.LoadSceneAsync("Shop");
    manager.Frame(0.1);
    EXPECT_EQ(manager.activeScene()->name(), "Game");
    EXPECT_TRUE(operation->isDone());
    EXPECT_TRUE(operation->failed());
    EXPECT_TRUE(log.Contains("no scene named \"Shop\""));
}

TEST_F(SceneManagerTest, ABackgroundLoadWaitsForActivationToBeAllowed) {
    manager.LoadScene("Splash");
    manager.Frame(0.1);
    auto operation = manager.LoadSceneAsync("Game");
    // Cleared before any Frame runs, so no frame gets the chance to activate the scene.
    operation->allowSceneActivation = false;
    EXPECT_EQ(operation->progress(), 0.0f);
    for (int i = 0; i < 100; ++i) {
        manager.Frame(0.1);
    }
    // Progress stays at 0.9 however many frames pass; the last tenth stands for the activation
    // itself.
    EXPECT_EQ(operation->progress(), 0.9f);
    EXPECT_FALSE(operation->isDone());
    EXPECT_EQ(manager.activeScene()->name(), "Splash");
    EXPECT_EQ(journal, std::vector<std::string>{"SplashWitness Awake"}) << "the loaded scene has not woken";

    operation->allowSceneActivation = true;
    // One frame is enough once activation is allowed, and the old scene is destroyed before the
    // new one wakes.
    manager.Frame(0.1);
    EXPECT_EQ(manager.activeScene()->name(), "Game");
    EXPECT_EQ(operation->progress(), 1.0f);
    EXPECT_TRUE(operation->isDone());
    EXPECT_FALSE(operation->failed());
    EXPECT_EQ(journal, (std::vector<std::string>{"SplashWitness Awake", "SplashWitness OnDestroy",
                                                 "GameWitness Awake"}));
}

TEST_F(SceneManagerTest, PauseAndQuitReachEveryControllerAndPauseStopsPlayTime) {
    manager.Register("Hidden", [this](Scene& scene) {
        Node* popup = scene.CreateNode("Popup");
        // Popup stays inactive for the whole test, yet it must still hear of pause and quit.
        popup->SetActive(false);
        popup->AddComponent<Witness>()->journal = &journal;
        scene.CreateNode("Hub")->AddComponent<Witness>()->journal = &journal;
    });
    manager.LoadScene("Hidden");
    manager.Frame(0.1);
    // Drops the notes from waking, so the journal below holds only the broadcasts.
    journal.clear();
    double before = manager.activeScene()->time();

    manager.Pause(true);
    // Repeating the current state sends nothing: each controller notes "paused" once.
    manager.Pause(true);
    manager.Frame(0.1);
    manager.Frame(0.1);
    EXPECT_EQ(manager.activeScene()->time(), before);
    manager.Pause(false);
    manager.Quit();
    EXPECT_TRUE(manager.isQuitting());
    EXPECT_EQ(journal, (std::vector<std::string>{"Popup paused", "Hub paused", "Popup resumed", "Hub resumed",
                                                 "Popup quit", "Hub quit"}));
}

TEST_F(SceneManagerTest, APersistentNodeSurvivesSwitchesAndItsTasksGoOn) {
    manager.Register("WithTracking", [](Scene& scene) { scene.CreateNode("Tracking")->AddComponent<Tracking>(); });
    manager.LoadScene("WithTracking");
    manager.Frame(0.1);
    Tracking& tracking = Tracking::Instance();
    // Must come before the next switch, which would otherwise destroy the node and leave the
    // reference above dangling.
    manager.DontDestroyOnLoad(tracking.node());
    manager.Frame(0.1);

    // The next scene brings its own copy, which must give way to the kept one.
    manager.LoadScene("WithTracking");
    manager.Frame(0.1);
    manager.Frame(0.1);
    manager.LoadScene("Game");
    manager.Frame(0.1);
    manager.Frame(0.1);

    EXPECT_EQ(manager.activeScene()->name(), "Game");
    EXPECT_EQ(&Tracking::Instance(), &tracking);
    // The kept node moves into each new active scene, so its scene() changes while its address
    // does not.
    EXPECT_EQ(tracking.node()->scene(), manager.activeScene());
    EXPECT_EQ(manager.activeScene()->FindObjectsOfType<Tracking>().size(), 1u);
    // Six Frame calls in all: the first only wakes the service, and the other five count one each,
    // including the two that end in a switch.
    EXPECT_EQ(tracking.frames, 5);
}

}  // namespace
