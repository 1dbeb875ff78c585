/*
 * Runs the game's scenes for tests without a window. Launch ties the harness's fakes to a new
 * SceneManager, Frame moves backend, scenes, pointer and clock on by one step, and the timed
 * helpers repeat Frame. Lookups and input work on the active scene and need one: scene() and Find
 * record a test failure and throw when they have nothing to return. The store, clock and fakes
 * outlive a restart, while the manager and the audio player are made anew.
 */
#include "GameHarness.h"

#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "economy/DatabaseJson.h"
#include "economy/GameUtilities.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"

namespace {

// Every clip name the game plays, and the music.
const std::set<std::string> kClips = {"Popup", "Srprise",  "Notification", "Cash",    "Collect",  "Paper",
                                      "Rewarded", "Boost", "Upgrade",      "SpinWheel", "SpinWin", "Yawning",
                                      "bag_blast", "flight_tap", "Music"};

Configuration LoadTuning() {
    std::string error;
    std::optional<Configuration> tuning =
        Configuration::Load(std::string(QF_SOURCE_DIR) + "/assets/config/configuration.json", &error);
    // The failure is recorded, not thrown, so construction goes on with a default configuration.
    if (!tuning) {
        ADD_FAILURE() << "the tuning file does not load: " << error;
        return {};
    }
    return *tuning;
}

}  // namespace

GameHarness::GameHarness(std::string pagesAddress, AdNetwork* adNetwork)
    : configuration(LoadTuning()), pagesAddress(std::move(pagesAddress)), adNetwork(adNetwork) {
    // The time service tells the harness's own time, as a server set right would.
    backend.time.clock = &clock;
    // A player past the introduction's pages, which cover the tree at the very first start; a test
    // of the first start sets the key back to 0.
    store.SetInt("OnBoardingScreen", 1);
    Launch();
}

// The body runs before the members are destroyed, so the log can still be read here.
GameHarness::~GameHarness() {
    for (const std::string& line : log.lines()) {
        if (line.find(kNotWired) != std::string::npos) {
            ADD_FAILURE() << "the scene builder left a reference unset: " << line;
        }
    }
}

// The services hold pointers to the harness's members, which therefore have to outlive the
// manager.
void GameHarness::Launch() {
    audio = std::make_unique<RecordingAudioPlayer>(kClips);
    manager = std::make_unique<SceneManager>();
    GameServices services;
    services.configuration = &configuration;
    services.store = &store;
    services.analytics = &analytics;
    services.clock = &clock;
    services.random = &random;
    services.audio = audio.get();
    services.system = &system;
    services.backend = polled != nullptr ? polled : &backend;
    services.backendOff = backendOff;
    services.ads = adNetwork != nullptr ? adNetwork : &ads;
    services.notifications = &notifications;
    services.pagesAddress = pagesAddress;
    services.pagesFolder = std::string(QF_SOURCE_DIR) + "/assets/pages";
    RegisterScenes(*manager, services);
}

Scene& GameHarness::scene() {
    Scene* active = manager->activeScene();
    if (active == nullptr) {
        ADD_FAILURE() << "no scene is active";
        throw std::runtime_error("no active scene");
    }
    return *active;
}

const std::string& GameHarness::sceneName() {
    // The result is a reference, so the empty name needs storage that lasts after the call.
    static const std::string none;
    return manager->activeScene() ? manager->activeScene()->name() : none;
}

void GameHarness::Frame() {
    (polled != nullptr ? *polled : static_cast<Backend&>(backend)).Poll();
    manager->Frame(kFrame);
    // As the window's loop does: the shown scroll areas settle what the game wrote and glide on.
    if (Scene* active = manager->activeScene()) {
        // The active scene is asked for after the manager's frame, because that frame may have
        // switched scenes.
        pointer.Step(active->root(), kFrame);
    }
    clock.Advance(kFrame);
}

void GameHarness::Run(double seconds) {
    // Rounding keeps a division that lands just under a whole number from losing a frame: 0.5 s
    // gives 30 frames, 1.1 s gives 66.
    for (long i = std::lround(seconds / kFrame); i > 0; --i) {
        Frame();
    }
}

bool GameHarness::RunUntilScene(const std::string& name, double seconds) {
    // Runs no frame when the scene is already active, and at most 900 for the default 15 s.
    for (long i = std::lround(seconds / kFrame); i > 0 && sceneName() != name; --i) {
        Frame();
    }
    return sceneName() == name;
}

void GameHarness::StartGame() {
    manager->LoadScene("Game");
    Frame();  // the scene becomes active at the end of this frame
    Frame();  // and starts on this one
}

void GameHarness::SeedSave(const std::function<void(Database&)>& edit) {
    Database database(configuration, GameUtilities::DateTime::Now(clock));
    edit(database);
    std::string error;
    std::optional<std::string> text = DatabaseJson::ToText(database, &error);
    // A failed assertion returns from this function, so the store keeps what it had.
    ASSERT_TRUE(text) << error;
    store.SetString(configuration.general.dataName, *text);
}

void GameHarness::Restart() {
    manager->Quit();
    // The old manager goes before Launch replaces the audio player its scenes were given.
    manager.reset();
    Launch();
}

void GameHarness::UseBackend(Backend& other) {
    // Launch reads this pointer, so it is set before the new start.
    polled = &other;
    manager->Quit();
    manager.reset();
    Launch();
}

Node& GameHarness::Find(const std::string& name) {
    Node* node = scene().FindNode(name);
    std::size_t slash = name.find('/');
    // The whole string is tried as a node name first. Only then is it split at the first slash:
    // "ConfirmPopup/Panel/CloseButton" becomes "ConfirmPopup" and the path "Panel/CloseButton"
    // below it.
    if (node == nullptr && slash != std::string::npos) {
        Node* first = scene().FindNode(name.substr(0, slash));
        node = first ? first->FindPath(name.substr(slash + 1)) : nullptr;
    }
    if (node == nullptr) {
        ADD_FAILURE() << "no node \"" << name << "\" in scene " << sceneName();
        throw std::runtime_error("missing node " + name);
    }
    return *node;
}

Text& GameHarness::TextOf(const std::string& name) { return Part<Text>(name, "text"); }

Image& GameHarness::ImageOf(const std::string& name) { return Part<Image>(name, "image"); }

template <class T>
T& GameHarness::Part(const std::string& name, const char* what) {
    // Find throws for a missing node, so null here means that the node lacks the component.
    T* part = Find(name).GetComponent<T>();
    if (part == nullptr) {
        ADD_FAILURE() << "\"" << name << "\" has no " << what;
        throw std::runtime_error(name + " has no " + what);
    }
    return *part;
}

bool GameHarness::Tap(const std::string& name) {
    Node& node = Find(name);
    // Comparing with the node itself makes a tap that lands on something covering it count as
    // false.
    return TapAt(HitTester::CentreOf(node)) == &node;
}

Node* GameHarness::TapAt(Vec2 canvasPoint) {
    Scene& active = scene();
    return pointer.Tap(active.root(), canvasPoint, active.time()).node;
}

bool GameHarness::Shows(const std::string& name) { return Find(name).activeInHierarchy(); }

void GameHarness::Wheel(Vec2 canvasPoint, float canvasUnits) {
    Scene& active = scene();
    pointer.Wheel(active.root(), canvasPoint, canvasUnits);
}

bool GameHarness::Back() { return manager->Back(); }

bool GameHarness::Swipe(Vec2 from, Vec2 to, double seconds) {
    bool taken = false;
    // The callback writes to a local variable, so it is taken off again before the function
    // returns.
    pointer.onSwipe = [this, &taken](SwipeDirection direction) { taken = manager->Swipe(direction); };
    pointer.Press(scene().root(), from, scene().time());
    // The finger rests at the start point while time passes, then reaches the end in a single
    // move. The scene is fetched anew for each step, since these frames may change it.
    Run(seconds);
    pointer.Move(scene().root(), to, scene().time());
    pointer.Release(scene().root(), to, scene().time());
    pointer.onSwipe = nullptr;
    return taken;
}

std::vector<AnalyticsEvent> GameHarness::Events(const std::string& name) const {
    std::vector<AnalyticsEvent> found;
    for (const AnalyticsEvent& event : analytics.events) {
        if (event.name == name) {
            found.push_back(event);
        }
    }
    return found;
}

std::string GameHarness::Parameter(const AnalyticsEvent& event, const std::string& name) {
    for (const AnalyticsParameter& parameter : event.parameters) {
        if (parameter.name == name) {
            // A parameter of that name whose value is not text is passed over, so the result is ""
            // for it too.
            if (const auto* text = std::get_if<std::string>(&parameter.value)) {
                return *text;
            }
        }
    }
    return "";
}
