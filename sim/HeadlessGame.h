#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "economy/Configuration.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/analytics/AnalyticsProvider.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Clock.h"
#include "platform/engine/PointerRouter.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/WeakRef.h"
#include "platform/fake/RecordingSystemServices.h"
#include "platform/store/MemoryPreferenceStore.h"

class Node;
class Scene;
class ScrollArea;

// The game as `quillfern --headless --backend off` plays it, without a window and with nothing
// drawn (Scene::SetDrawn): the same scenes from the first one, the same offline backend and house
// videos, stepped in the program's fixed frames of 1/60 s, with the wall clock following the
// frames. Every press, wheel turn and Back is also written down as a line of a --script, timed in
// the program's play time, so that the program can play the same session.
class HeadlessGame {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    // The wall-clock moment the sessions start at, unless told otherwise.
    static constexpr double kDefaultStart = 1798027466.0;

    HeadlessGame(const Configuration& configuration, std::uint64_t seed, std::string pagesFolder,
                 double startUnixTime = kDefaultStart);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Frames from the first scene until the playing scene has started; false when it did not
    // within `patienceSeconds` of play.
    bool Launch(double patienceSeconds = 60.0);

    // One frame of the program's loop: the backend's poll, the scenes, the scroll areas.
    void Frame();
    // Frames for that many seconds, rounded to whole frames. Frames in which nothing would happen
    // but time passing are passed over (see Scene::Skip) unless everyFrame is set: the clock, the
    // play time and every wait land where running them would have put them.
    void Run(double seconds);
    // The app goes to the background or comes back, as the window's minimising does.
    void Pause(bool paused);
    // The app stays in the background for that long: the wall clock moves on as the program's
    // frames would move it, but no frame is run, since a paused game advances nothing.
    void Away(double seconds);
    // The same, frame by frame, as the program would run it; for showing that Away changes nothing.
    void AwayFrameByFrame(double seconds);

    Scene* scene() const;
    // The active scene is the playing one and its hub has started.
    bool playing() const;
    // The node of that name or path in the active scene; nullptr when there is none.
    Node* Find(const std::string& name) const;
    // The first node of that name below `ancestor`, as Node::Find finds it; nullptr when none.
    Node* FindBelow(const Node& ancestor, const std::string& name) const;
    // The node exists and is shown.
    bool Shows(const std::string& name) const;
    // A finger's press and release at the middle of the node; the node whose button it reached.
    Node* Tap(const Node& node);
    // The mouse wheel over the middle of the screen, as the program's scripted wheel turns it.
    void Wheel(float canvasUnits);
    // The Back key; true when something answered it.
    bool Back();
    // One of the playing scene's developer commands ("add-branch 30"), as a script's "dev" line;
    // empty when done, otherwise what was wrong.
    std::string Developer(const std::string& command);

    // Runs after each frame that advanced play and was run.
    std::function<void()> afterFrame;
    // Seconds on the wall clock since the first frame (elapsed()) at which afterFrame wants to look
    // again, even if nothing happens then; frames are not passed over beyond it.
    std::function<double()> nextLook;
    // Runs every frame instead of passing over the idle ones; for showing that passing over them
    // changes nothing.
    bool everyFrame = false;
    // Frames run and frames passed over so far while playing.
    std::int64_t framesRun() const { return runFrames; }
    std::int64_t framesPassed() const { return passedFrames; }

    // Seconds of play since the program started, as its script counts them.
    double playTime() const { return static_cast<double>(playedFrames) * kFrame; }
    // Seconds on the wall clock since the first frame.
    double elapsed() const { return clock.UnixTime() - startUnixTime; }
    // Fruit the presses have spent so far (what a press earned is not taken off).
    double spent() const { return spentFruit; }
    // The session so far as the lines of a --script.
    const std::vector<std::string>& script() const { return scriptLines; }
    const Configuration& tuning() const { return configuration; }
    HouseAdNetwork& videos() { return ads; }
    PreferenceStore& preferences() { return store; }

    // The node's path from the scene's root, with its place among namesakes where it has any.
    static std::string PathOf(const Node& node);

private:
    // Analytics the simulator does not read: dropped.
    class NoAnalytics : public AnalyticsProvider {
    public:
        void LogEvent(const AnalyticsEvent&) override {}
    };
    // Sound nobody hears, with the game's clip names.
    class NoAudio : public AudioPlayer {
    public:
        bool HasClip(const std::string& clip) const override;
        void PlayOneShot(const std::string&, float) override {}
        void PlayMusic(const std::string&) override {}
        void SetMuted(Channel channel, bool muted) override;
        bool IsMuted(Channel channel) const override;

    private:
        bool musicMuted = false;
        bool effectsMuted = false;
    };

    void Record(const std::string& step);
    void SetClock();
    // How many of the next frames, at most `most`, would do nothing but let time pass: the scene's
    // outlook, the wall-clock moments it waits for, the scroll areas and the next look.
    std::int64_t IdleFrames(std::int64_t most);
    // The first frame number (as `frames` counts them) whose clock reaches that Unix time.
    std::int64_t FrameAt(double unixTime) const;
    // What the program's loop does after each frame: every shown scroll area settles what the game
    // wrote and glides on. The areas are looked up again only after the tree changed.
    void StepScrollAreas();
    // The fruit total now; 0 before the hub has started.
    double Fruit() const;
    // Counts what the press just made, from the total before it, as spent.
    void Spent(double before);

    Configuration configuration;
    double startUnixTime;
    MemoryPreferenceStore store;
    NoAnalytics analytics;
    NoAudio audio;
    ManualClock clock;
    Random random;
    RecordingSystemServices system;
    std::unique_ptr<Backend> backend;
    HouseAdNetwork ads;
    std::unique_ptr<SceneManager> manager;
    PointerRouter pointer;
    // Every frame the program's loop would have run, paused ones included: the wall clock.
    std::int64_t frames = 0;
    // The frames that advanced play: the script's time.
    std::int64_t playedFrames = 0;
    std::int64_t runFrames = 0;
    // Frames to run before the next look for idle ones, and how many after the next fruitless one.
    static constexpr std::int64_t kMostFramesWithoutLook = 8;
    std::int64_t lookAgainIn = 0;
    std::int64_t lookBackoff = 1;
    std::int64_t passedFrames = 0;
    std::vector<std::string> scriptLines;
    double spentFruit = 0.0;
    // What Find and FindBelow found, kept while no node named along the way has changed
    // (Scene::NameRevision).
    struct Found {
        WeakRef<Node> node;
        bool none = false;
        std::uint64_t revision = 0;
    };
    // The newest revision among the names of a path's steps.
    static std::uint64_t NamesRevision(const Scene& scene, std::string_view path);
    // The kept answer for that name, in *answer, when it still holds; false when it must be
    // searched for.
    static bool Recall(const std::unordered_map<std::string, Found>& answers, const std::string& name,
                       std::uint64_t revision, Node** answer);
    // The kept answers of the active scene; forgotten when another scene becomes active.
    void KeepFindingIn(const Scene& active) const;
    mutable std::unordered_map<std::string, Found> found;
    mutable std::unordered_map<const Node*, std::pair<WeakRef<Node>, std::unordered_map<std::string, Found>>> foundBelow;
    mutable const Scene* foundIn = nullptr;
};
