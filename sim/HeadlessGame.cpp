/*
 * Steps the game's scenes without a window in fixed frames of 1/60 s and keeps a script of what
 * was pressed. The constructor hands the SceneManager pointers to services this object owns, and
 * Launch runs frames until the playing scene has started. From then on Run alternates between real
 * frames and stretches that IdleFrames finds empty, which are skipped in one go. Three counters
 * tie it together: frames drives the wall clock, playedFrames drives script time and stands still
 * while paused, and runFrames and passedFrames split the played ones. Input methods write a script
 * line and compare the fruit total before and after to count spending.
 */
#include "HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "content/Layout.h"
#include "content/Scenes.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "platform/backend/OfflineTransport.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScriptCommandHandler.h"
#include "platform/engine/ScrollArea.h"

bool HeadlessGame::NoAudio::HasClip(const std::string&) const { return true; }

void HeadlessGame::NoAudio::SetMuted(Channel channel, bool muted) {
    (channel == Channel::Music ? musicMuted : effectsMuted) = muted;
}

bool HeadlessGame::NoAudio::IsMuted(Channel channel) const {
    return channel == Channel::Music ? musicMuted : effectsMuted;
}

// The services hold plain pointers to members, so this object must stay at one address and outlive
// the manager's use of them; copying is deleted in the header.
HeadlessGame::HeadlessGame(const Configuration& configuration, std::uint64_t seed, std::string pagesFolder,
                           double startUnixTime)
    : configuration(configuration), startUnixTime(startUnixTime), clock(startUnixTime), random(seed),
      backend(MakeOffBackend()), manager(std::make_unique<SceneManager>()) {
    GameServices services;
    // The parameter has the same name as the member. Without this-> the pointer would aim at the
    // caller's object instead of the copy kept here.
    services.configuration = &this->configuration;
    services.store = &store;
    services.analytics = &analytics;
    services.clock = &clock;
    services.random = &random;
    services.audio = &audio;
    services.system = &system;
    services.backend = backend.get();
    services.backendOff = true;
    services.ads = &ads;
    services.pagesFolder = std::move(pagesFolder);
    RegisterScenes(*manager, services);
    // Nothing is drawn: a figure's pose and a cloud's drift are left where they stand.
    manager->SetDrawn(false);
}

// Quits and frees the manager first, while the store, clock, backend and other services its scenes
// point to still exist.
HeadlessGame::~HeadlessGame() {
    if (manager) {
        manager->Quit();
        manager.reset();
    }
}

bool HeadlessGame::Launch(double patienceSeconds) {
    manager->LoadScene(kFirstScene);
    // At most patienceSeconds of frames: 60 s gives 3600. The loop ends early once playing()
    // holds.
    for (long i = std::lround(patienceSeconds / kFrame); i > 0 && !playing(); --i) {
        Frame();
    }
    return playing();
}

// Computed from the frame count rather than by adding kFrame each time, so rounding errors don't
// build up, and a skipped stretch lands on the same value as frames run singly.
void HeadlessGame::SetClock() { clock.Set(startUnixTime + static_cast<double>(frames) * kFrame); }

// The clock moves only after the scenes have run, so during a frame they see the time at which it
// began. afterFrame comes last, so elapsed() already includes the frame it looks at.
void HeadlessGame::Frame() {
    backend->Poll();
    manager->Frame(kFrame);
    if (!manager->isPaused()) {
        ++playedFrames;
        ++runFrames;
        StepScrollAreas();
    }
    ++frames;
    SetClock();
    if (afterFrame && !manager->isPaused() && playing()) {
        afterFrame();
    }
}

// Called after manager->Frame, so the areas work on what the scenes have just written. Areas
// hidden by an inactive ancestor are not stepped.
void HeadlessGame::StepScrollAreas() {
    Scene* active = manager->activeScene();
    if (active == nullptr) {
        return;
    }
    // Held while stepping: a step changes no tree, and the list stays as it was if one did.
    std::shared_ptr<const std::vector<ScrollArea*>> areas = active->CachedObjectsOfType<ScrollArea>();
    for (ScrollArea* area : *areas) {
        if (area->node()->activeInHierarchy()) {
            area->Step(kFrame);
        }
    }
}

// The seconds are rounded to whole frames: 0.5 s is 30. Each pass either skips a stretch of idle
// frames or runs a single one, and left counts both down.
void HeadlessGame::Run(double seconds) {
    for (std::int64_t left = std::lround(seconds / kFrame); left > 0;) {
        std::int64_t idle = 0;
        if (!everyFrame && !manager->isPaused()) {
            // Looking costs about what a frame does: after a look that found nothing to pass over,
            // the next few frames are run without one (running an idle frame changes nothing).
            if (lookAgainIn > 0) {
                --lookAgainIn;
            } else if ((idle = IdleFrames(left)) == 0) {
                // Fruitless looks grow rarer: after them 1, 2, 4 and then 8 further frames run
                // without a look. A look that finds idle frames resets the wait to 1.
                lookAgainIn = lookBackoff;
                lookBackoff = std::min<std::int64_t>(lookBackoff * 2, kMostFramesWithoutLook);
            } else {
                lookBackoff = 1;
            }
        }
        if (idle > 0) {
            // A skip has to move the same counters that Frame would have moved, apart from
            // runFrames, which passedFrames replaces. afterFrame is not called for these frames.
            manager->Skip(static_cast<std::uint64_t>(idle), kFrame);
            playedFrames += idle;
            passedFrames += idle;
            frames += idle;
            SetClock();
            left -= idle;
            continue;
        }
        Frame();
        --left;
    }
}

// For a moment 1 s after the start the division gives about 60, so the search begins near 58 and
// climbs until the clock's own sum reaches the moment. A moment already past answers the current
// frame.
std::int64_t HeadlessGame::FrameAt(double unixTime) const {
    // An estimate, then the very sum SetClock makes decides.
    auto at = static_cast<std::int64_t>(std::floor((unixTime - startUnixTime) / kFrame)) - 2;
    at = std::max(at, frames);
    while (startUnixTime + static_cast<double>(at) * kFrame < unixTime) {
        ++at;
    }
    return at;
}

// Starts from the scene's own outlook and then only lowers it, for the moment the scene waits for
// and for the next look. Zero means the next frame must be run.
std::int64_t HeadlessGame::IdleFrames(std::int64_t most) {
    if (!playing()) {
        return 0;
    }
    for (ScrollArea* area : *manager->activeScene()->CachedObjectsOfType<ScrollArea>()) {
        // A gliding list moves in each frame, so none of them can be skipped.
        if (area->flinging() && area->node()->activeInHierarchy()) {
            return 0;
        }
    }
    Scene::Outlook outlook = manager->Look(kFrame);
    std::int64_t idle = static_cast<std::int64_t>(
        std::min<std::uint64_t>(outlook.idleFrames, static_cast<std::uint64_t>(most)));
    if (idle > 0 && outlook.momentClock != nullptr) {
        // A moment of another clock than the game's cannot be foreseen: its frames are run.
        std::int64_t due = outlook.momentClock == &clock ? FrameAt(outlook.moment) - frames : 0;
        // With frames at 100 and the moment reached at 130, up to 30 are skipped. The frame run
        // next then starts with the clock at that moment.
        idle = std::min(idle, std::max<std::int64_t>(due, 0));
    }
    if (idle > 0 && nextLook) {
        // The frame after which elapsed() reaches the look's time is run, so that the look sees it;
        // found with the very sums elapsed() and the look make.
        const double look = nextLook();
        // At least one frame ahead, since a look happens after a frame that was run.
        auto after = std::max(frames + 1, FrameAt(startUnixTime + look) - 2);
        while ((startUnixTime + static_cast<double>(after) * kFrame) - startUnixTime + 1e-9 < look) {
            ++after;
        }
        // One less than for a scene's moment: with frames at 100 and the look due at 130, 29 are
        // skipped and the 30th is run, so that afterFrame is called there.
        idle = std::min(idle, std::max<std::int64_t>(after - 1 - frames, 0));
    }
    return idle;
}

// Asking for the state it is already in does nothing and writes no line. The total is compared
// because fruit may drop during the change.
void HeadlessGame::Pause(bool paused) {
    if (paused != manager->isPaused()) {
        Record(paused ? "pause" : "resume");
        const double before = Fruit();
        manager->Pause(paused);
        Spent(before);
    }
}

void HeadlessGame::Away(double seconds) {
    Pause(true);
    frames += std::lround(seconds / kFrame);
    // The clock has to jump before the game resumes, so that resuming sees the whole absence.
    // Script time doesn't move, as playedFrames is left alone.
    SetClock();
    Pause(false);
}

void HeadlessGame::AwayFrameByFrame(double seconds) {
    Pause(true);
    Run(seconds);
    Pause(false);
}

Scene* HeadlessGame::scene() const { return manager->activeScene(); }

bool HeadlessGame::playing() const {
    Scene* active = manager->activeScene();
    if (active == nullptr || active->name() != "Game") {
        return false;
    }
    GameManager* hub = GameManager::TryInstance();
    return hub != nullptr && hub->HasWorld() && hub->database != nullptr;
}

// For "Footer/Branch[2]/Icon" it takes the highest revision of Footer, Branch and Icon, so a
// change to one of these names outdates the kept answer.
std::uint64_t HeadlessGame::NamesRevision(const Scene& scene, std::string_view path) {
    std::uint64_t newest = 0;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        // "Branch[2]" counts among the nodes named "Branch".
        step = step.substr(0, step.find('['));
        newest = std::max(newest, scene.NameRevision(step));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return newest;
}

// A true return with a null *answer means the name is known to be absent; none tells that apart
// from a node that has been freed.
bool HeadlessGame::Recall(const std::unordered_map<std::string, Found>& answers, const std::string& name,
                          std::uint64_t revision, Node** answer) {
    auto known = answers.find(name);
    if (known == answers.end() || known->second.revision != revision) {
        return false;
    }
    *answer = known->second.node.Get();
    // A node found then and freed since is searched for again.
    return known->second.none || *answer != nullptr;
}

void HeadlessGame::KeepFindingIn(const Scene& active) const {
    if (foundIn != &active) {
        found.clear();
        foundBelow.clear();
        foundIn = &active;
    }
}

Node* HeadlessGame::Find(const std::string& name) const {
    Scene* active = scene();
    if (active == nullptr) {
        return nullptr;
    }
    KeepFindingIn(*active);
    const std::uint64_t revision = NamesRevision(*active, name);
    if (Node* known = nullptr; Recall(found, name, revision, &known)) {
        return known;
    }
    Node* node = active->FindNode(name);
    std::size_t slash = name.find('/');
    // The whole string is tried as a name first. Failing that, "Footer/BoostButton" looks for
    // Footer anywhere in the scene and follows the rest as a path from it.
    if (node == nullptr && slash != std::string::npos) {
        Node* first = active->FindNode(name.substr(0, slash));
        node = first ? first->FindPath(name.substr(slash + 1)) : nullptr;
    }
    found[name] = {node, node == nullptr, revision};
    return node;
}

Node* HeadlessGame::FindBelow(const Node& ancestor, const std::string& name) const {
    Scene* active = scene();
    // The kept answers rely on the active scene's name revisions, so a node of another scene is
    // searched directly and nothing is kept.
    if (active == nullptr || ancestor.scene() != active) {
        return ancestor.Find(name);
    }
    KeepFindingIn(*active);
    auto& [kept, answers] = foundBelow[&ancestor];
    if (kept.Get() != &ancestor) {
        // Another node at the place of a freed one.
        kept = const_cast<Node*>(&ancestor);
        answers.clear();
    }
    const std::uint64_t revision = active->NameRevision(name);
    if (Node* known = nullptr; Recall(answers, name, revision, &known)) {
        return known;
    }
    Node* node = ancestor.Find(name);
    answers[name] = {node, node == nullptr, revision};
    return node;
}

bool HeadlessGame::Shows(const std::string& name) const {
    Node* node = Find(name);
    return node != nullptr && node->activeInHierarchy();
}

// The press goes to the node's centre through hit testing, so something lying over it may take it;
// callers compare the returned node. The line is written first, while the path is still the one
// that was pressed.
Node* HeadlessGame::Tap(const Node& node) {
    Scene* active = scene();
    if (active == nullptr) {
        return nullptr;
    }
    Record("tap " + PathOf(node));
    const double before = Fruit();
    Node* reached = pointer.Tap(active->root(), HitTester::CentreOf(node), playTime()).node;
    Spent(before);
    return reached;
}

void HeadlessGame::Wheel(float canvasUnits) {
    if (Scene* active = scene()) {
        Record("wheel " + std::to_string(static_cast<int>(canvasUnits)));
        pointer.Wheel(active->root(), Layout::kCentre, canvasUnits);
    }
}

bool HeadlessGame::Back() {
    const double before = Fruit();
    if (!manager->Back()) {
        return false;
    }
    // Written down only once something has answered. No frame runs in between, so the time is
    // still that of the press.
    Spent(before);
    Record("back");
    return true;
}

std::string HeadlessGame::Developer(const std::string& command) {
    Scene* active = scene();
    auto* handler = active ? active->FindObjectOfType<ScriptCommandHandler>() : nullptr;
    if (handler == nullptr) {
        return "the scene takes no developer command";
    }
    Record("dev " + command);
    return handler->Run(command);
}

double HeadlessGame::Fruit() const {
    GameManager* hub = playing() ? GameManager::TryInstance() : nullptr;
    return hub != nullptr ? hub->database->cash : 0.0;
}

// Only a net drop counts: from 100 to 70 adds 30, while from 70 to 90 adds nothing. A press that
// earns 20 and costs 50 counts as 30.
void HeadlessGame::Spent(double before) {
    const double now = Fruit();
    if (now < before) {
        spentFruit += before - now;
    }
}

void HeadlessGame::Record(const std::string& step) {
    // Six decimals land within the program's tolerance of this very frame, never on its neighbour.
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", playTime());
    std::string text(time);
    // Trailing zeros go, then a bare point: 90 frames give "1.500000" and then "1.5", 60 frames
    // give "1.000000", "1." and then "1".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    scriptLines.push_back(text + " " + step);
}

std::string HeadlessGame::PathOf(const Node& node) { return node.PathFromRoot(); }
