/*
 * Checks how Singleton finds, creates, keeps and forgets its one instance. Lookups go through the
 * current scene, which the fixture sets for each test: an existing component is found first, and
 * failing that Instance makes a node named after the class. The small classes above the fixture
 * each stand for one situation, such as asking for the instance during Awake or refusing a second
 * copy.
 */
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/engine/Singleton.h"

namespace {

class GameManager : public Singleton<GameManager> {
public:
    int awakes = 0;
    void Awake() override { ++awakes; }
};

// Asks for its own instance while it is being created.
class DataManager : public Singleton<DataManager> {
public:
    DataManager* seenInAwake = nullptr;
    // Runs before the outer Instance call has returned, so the object must already be findable
    // here; otherwise this call would create another one, whose Awake would ask again.
    void Awake() override { seenInAwake = &Instance(); }
};

// Must stay unique: a later copy removes itself.
class Tracking : public Singleton<Tracking> {
public:
    bool kept = false;
    void Awake() override { kept = KeepFirstInstance(); }
};

}  // namespace

namespace audio {
// Sits in a named namespace so that the tests can see the prefix dropped from its node's name.
class SoundManager : public Singleton<SoundManager> {};
}  // namespace audio

template <class T>
class Pool {};

namespace {

class SingletonTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can destroy the scene and put another in its place.
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("Game");
    SingletonTest() { Scene::SetCurrent(scene.get()); }
};

TEST_F(SingletonTest, FindsTheScenesObjectAndKeepsReturningIt) {
    Node* hub = scene->CreateNode("Hub");
    // An inactive node must be found too, or Instance would create a second object.
    hub->SetActive(false);
    auto* existing = hub->AddComponent<GameManager>();

    EXPECT_EQ(&GameManager::Instance(), existing);
    EXPECT_EQ(scene->root().childCount(), 1u) << "nothing was created";

    // A second one placed earlier in the scene does not take over.
    Node* earlier = scene->CreateNode("Earlier");
    // Now a fresh search in sibling order would meet this node first, so getting the old object
    // back shows that the held one is reused.
    earlier->SetAsFirstSibling();
    earlier->AddComponent<GameManager>();
    EXPECT_EQ(&GameManager::Instance(), existing);
}

TEST_F(SingletonTest, CreatesANodeNamedAfterTheClassWhenTheSceneHasNone) {
    audio::SoundManager& sound = audio::SoundManager::Instance();
    EXPECT_EQ(sound.node()->name(), "SoundManager");
    EXPECT_EQ(sound.node()->parent(), &scene->root());
    EXPECT_EQ(&audio::SoundManager::Instance(), &sound);

    GameManager& hub = GameManager::Instance();
    EXPECT_EQ(hub.node()->name(), "GameManager");
    EXPECT_EQ(hub.awakes, 1) << "woken before it is handed out";
}

TEST_F(SingletonTest, TypeNamesDropNamespacesButKeepTemplateArguments) {
    EXPECT_EQ(ReadableTypeName(typeid(GameManager)), "GameManager");
    EXPECT_EQ(ReadableTypeName(typeid(audio::SoundManager)), "SoundManager");
    // Cutting at the last "::" would leave "SoundManager>", so only the qualifiers outside the
    // angle brackets may go.
    EXPECT_EQ(ReadableTypeName(typeid(Pool<audio::SoundManager>)), "Pool<audio::SoundManager>");
    EXPECT_EQ(ReadableTypeName(typeid(int)), "int");
}

TEST_F(SingletonTest, LooksUpAgainOnceTheSceneThatHeldItIsGone) {
    GameManager& first = GameManager::Instance();
    ASSERT_EQ(first.node()->scene(), scene.get());

    // From here the reference first dangles, and the singleton must not hand out that object
    // again.
    scene.reset();
    EXPECT_EQ(Scene::Current(), nullptr) << "a destroyed scene is no longer current";
    scene = std::make_unique<Scene>("Game");
    Scene::SetCurrent(scene.get());
    auto* replacement = scene->CreateNode("Hub")->AddComponent<GameManager>();
    EXPECT_EQ(&GameManager::Instance(), replacement);

    replacement->node()->Destroy();
    // Destroy takes effect at the end of a frame; a frame of zero length gets there without adding
    // play time.
    scene->Frame(0.0);
    GameManager& created = GameManager::Instance();
    // The name tells the new node from the destroyed one, which was called "Hub".
    EXPECT_EQ(created.node()->name(), "GameManager");
    EXPECT_EQ(created.node()->scene(), scene.get());
}

TEST_F(SingletonTest, AwakeMayAskForItsOwnInstance) {
    DataManager& data = DataManager::Instance();
    EXPECT_EQ(data.seenInAwake, &data);
    EXPECT_EQ(scene->FindObjectsOfType<DataManager>().size(), 1u);
}

TEST_F(SingletonTest, TheFirstUniqueServiceWinsAndALaterCopyRemovesItself) {
    auto* first = scene->CreateNode("Tracking")->AddComponent<Tracking>();
    auto* copy = scene->CreateNode("Tracking copy")->AddComponent<Tracking>();
    EXPECT_TRUE(first->kept);
    // The copy is still readable here because its removal waits for the frame below; afterwards
    // the pointer must not be used.
    EXPECT_FALSE(copy->kept);
    scene->Frame(0.0);
    EXPECT_EQ(scene->FindNode("Tracking copy"), nullptr);
    EXPECT_EQ(&Tracking::Instance(), first);
}

TEST_F(SingletonTest, TryInstanceNeverCreates) {
    EXPECT_EQ(GameManager::TryInstance(), nullptr);
    EXPECT_EQ(scene->root().childCount(), 0u);
}

// Uses no fixture, since that would set a current scene. The statement runs in a child process, so
// the abort does not end the test program.
TEST(SingletonDeathTest, InstanceWithoutACurrentSceneStopsWithAMessage) {
    Scene::SetCurrent(nullptr);
    EXPECT_DEATH(GameManager::Instance(), "no current scene");
}

}  // namespace
