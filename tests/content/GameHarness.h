#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/GameServices.h"
#include "economy/Configuration.h"
#include "economy/Database.h"
#include "platform/analytics/RecordingAnalyticsProvider.h"
#include "platform/engine/Clock.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/PointerRouter.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/fake/FakeBackend.h"
#include "platform/fake/RecordingAudioPlayer.h"
#include "platform/fake/ScriptedAdNetwork.h"
#include "platform/fake/RecordingLocalNotifications.h"
#include "platform/fake/RecordingSystemServices.h"
#include "platform/store/MemoryPreferenceStore.h"

class Button;
class Image;
class Node;
class Scene;
class Text;

// The game as the program runs it, with every provider faked: the real scenes of src/content on
// a SceneManager stepped in fixed frames of 1/60 s, the backend polled once per frame, and the
// wall clock moved along. Restart() ends the session like a quit and starts a new one on the same
// store, as a second launch of the program would.
class GameHarness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    Configuration configuration;
    MemoryPreferenceStore store;
    RecordingAnalyticsProvider analytics;
    ManualClock clock;
    Random random{7};
    std::unique_ptr<RecordingAudioPlayer> audio;
    RecordingSystemServices system;
    FakeBackend backend;
    // Has a video ready unless a test says otherwise; a shown video ends when the test says how.
    ScriptedAdNetwork ads;
    // The reminders booked ahead, kept across Restart as the device keeps them.
    RecordingLocalNotifications notifications;
    // The operator chose to play with no backend (--backend off); read at each start.
    bool backendOff = false;

    // pagesAddress: the server the game plays against, whose pages it opens; empty for none.
    // adNetwork: another network than the scripted one, which must outlive the harness.
    // The store holds "OnBoardingScreen" = 1: the introduction's pages were seen at an earlier start.
    explicit GameHarness(std::string pagesAddress = "", AdNetwork* adNetwork = nullptr);
    ~GameHarness();

    SceneManager& scenes() { return *manager; }
    Scene& scene();
    const std::string& sceneName();

    // One frame of the program's loop.
    void Frame();
    // Frames for that many seconds of play, rounded to whole frames.
    void Run(double seconds);
    // Frames until the named scene is active; false when it is not within `seconds`.
    bool RunUntilScene(const std::string& name, double seconds = 15.0);
    // Goes straight to the playing scene and lets it start.
    void StartGame();
    // Stores a new game changed by `edit` as the saved game, before the playing scene loads it.
    void SeedSave(const std::function<void(Database&)>& edit);
    // Quits (which saves), then launches again on the same store with a new audio device.
    void Restart();
    // Plays against another backend from the next start on (polled once per frame instead of the
    // fake one); it must outlive the harness or the next UseBackend.
    void UseBackend(Backend& other);

    // The node of that name in the active scene, or of a path that starts at the first node so
    // named ("ConfirmPopup/Panel/CloseButton"); fails the test when there is none.
    Node& Find(const std::string& name);
    Text& TextOf(const std::string& name);
    Image& ImageOf(const std::string& name);
    // A finger's press and release at the middle of the node's rectangle, through the same
    // router the window's input goes through; true when it reached that node's button, toggle or
    // field (false when it is hidden, covered or not interactable).
    bool Tap(const std::string& name);
    // A finger's press and release at a canvas point; the node whose button, toggle or field it
    // reached, nullptr when none.
    Node* TapAt(Vec2 canvasPoint);
    bool Shows(const std::string& name);
    // The mouse wheel turned over a canvas point by that many canvas units, as the window hands it on.
    void Wheel(Vec2 canvasPoint, float canvasUnits);
    // The Back key (Esc on a desktop) as the window's loop hands it on; true when something
    // answered it.
    bool Back();
    // A finger put down at one canvas point and lifted at another `seconds` of play later, the
    // frames in between run; true when the router saw a swipe and a shown page view took it.
    bool Swipe(Vec2 from, Vec2 to, double seconds);
    // The field the player's typing goes into now; nullptr when none.
    InputField* FocusedField() const { return pointer.focusedField(); }

    // The events reported so far with that name, in order.
    std::vector<AnalyticsEvent> Events(const std::string& name) const;
    // The text parameter of an event, "" when it has none of that name.
    static std::string Parameter(const AnalyticsEvent& event, const std::string& name);

private:
    void Launch();
    template <class T>
    T& Part(const std::string& name, const char* what);

    std::string pagesAddress;
    AdNetwork* adNetwork = nullptr;
    // Every line the game logs while the harness lives: a reference the scene builder forgot to
    // wire fails the test that built the scene.
    LogCapture log;
    std::unique_ptr<SceneManager> manager;
    Backend* polled = nullptr;
    PointerRouter pointer;
};
