// quillfern: the game on SDL2. Wires the platform providers to the scenes and runs the loop.
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include <SDL.h>

#include "app/AssetFolder.h"
#include "app/CommandLine.h"
#include "app/ShiftedClock.h"
#include "app/SecondStart.h"
#include "app/StartupProbe.h"
#include "content/Scenes.h"
#include "economy/Configuration.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/analytics/FanOutAnalyticsProvider.h"
#include "platform/analytics/JsonLinesAnalyticsProvider.h"
#include "platform/art/FigureLibrary.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/BackendFactory.h"
#include "platform/sdl/GameLoop.h"
#include "platform/sdl/SdlAudioPlayer.h"
#include "platform/sdl/SdlSystemServices.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/SilentAudioPlayer.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/DataDirectoryLock.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {

// Reports to the log and to standard error, then gives back 1 for main to return. It does not end
// the program itself, so main's locals are still destroyed in order.
int Fail(const std::string& message) {
    Log::Get().error("{0}", message);
    std::fprintf(stderr, "quillfern: %s\n", message.c_str());
    return 1;
}

// Shuts SDL down after everything that used it has gone.
struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};

// Never returns null. A headless run skips the device altogether, and a device that fails to open
// costs a warning, not the start; both end with the silent player, built from the catalogue of the
// same sounds folder.
std::unique_ptr<AudioPlayer> OpenAudio(const CommandLine& options, const std::filesystem::path& sounds) {
    if (!options.headless) {
        std::string error;
        if (auto player = SdlAudioPlayer::Open(sounds, &error)) {
            return player;
        }
        Log::Get().warn("No audio device ({0}): the game plays silently", error);
    }
    return std::make_unique<SilentAudioPlayer>(SdlAudioPlayer::Catalogue(sounds));
}

}  // namespace

int main(int argc, char** argv) {
    // Read before anything else, so that the time handed to the loop as processStart covers
    // argument parsing and all the loading below.
    auto processStart = std::chrono::steady_clock::now();
    int exitCode = 0;
    std::optional<CommandLine> options = CommandLine::Parse(argc, argv, &exitCode);
    if (!options) {
        return exitCode;
    }
    Log::SetLevel(options->logLevel);

    std::string error;
    std::filesystem::path dataDir = DataDirectory::Prepare(options->dataDir, &error);
    if (dataDir.empty()) {
        return Fail("no data folder: " + error);
    }
    bool heldElsewhere = false;
    // Comes before the saved game is opened, so a second start leaves through HandOver without
    // touching the running game's store. There are three outcomes: held by another process, which
    // ends this one; no lock for another reason, which only warns; or a lock that main keeps until
    // it returns.
    std::unique_ptr<DataDirectoryLock> dataLock = DataDirectoryLock::Acquire(dataDir, &heldElsewhere, &error);
    if (heldElsewhere) {
        return SecondStart::HandOver(dataDir, options->link);
    }
    if (!dataLock) {
        Log::Get().warn("The data folder cannot be locked ({0}); a second game started on it would not be stopped",
                        error);
    }
    std::filesystem::path assets = AssetFolder::Find(options->assets, &error);
    if (assets.empty()) {
        return Fail(error);
    }
    Log::Get().info("Assets from {0}", assets.string());
    std::filesystem::path configFile = assets / "config" / "configuration.json";
    // Tested apart from Load so that a folder of this name gets a message of its own. The overload
    // with an error code does not throw: a missing path simply counts as no folder and is left for
    // Load to report.
    if (std::error_code ignored; std::filesystem::is_directory(configFile, ignored)) {
        return Fail("the configuration file " + configFile.string() + " is not usable: it is a folder, not a file");
    }
    std::optional<Configuration> configuration = Configuration::Load(configFile.string(), &error);
    if (!configuration) {
        return Fail("the configuration file " + configFile.string() + " is not usable: " + error);
    }
    // Stays unset without a script option. It is loaded this early so that an unusable script ends
    // the program before the store or a window is opened.
    std::optional<TapScript> script;
    if (!options->script.empty()) {
        script = TapScript::Load(options->script, &error);
        if (!script) {
            return Fail("the script is not usable: " + error);
        }
    }
    auto store = SqlitePreferenceStore::OpenOrStartOver(dataDir / SqlitePreferenceStore::kFileName, &error);
    if (!store) {
        return Fail("the saved game cannot be opened: " + error);
    }
    JsonLinesAnalyticsProvider analyticsFile(dataDir / JsonLinesAnalyticsProvider::kFileName);
    std::unique_ptr<Backend> backend = MakeBackend(options->backend, dataDir.string(), &error);
    if (!backend) {
        return Fail("no backend: " + error);
    }
    // Events stay in the local file and also go to the backend's intake once signed in.
    FanOutAnalyticsProvider analytics({&analyticsFile, &backend->Analytics()});
    // Handed over before any scene exists, through the same ReceiveLink that links from second
    // starts reach later.
    if (!options->link.empty()) {
        backend->Links().ReceiveLink(options->link);
    }
    std::optional<StartupProbe> probe;
    if (StartupProbe::IsHttpBackend(options->backend)) {
        probe.emplace(*backend, options->backend);
    }
    FigureLibrary figures;
    if (!figures.LoadFolder(assets / "art" / "figures")) {
        Log::Get().warn("Some figures could not be loaded; they are not drawn");
    }

    // Locals are destroyed in reverse order, so this must stay above the video, the audio and the
    // loop; declared below them, SDL_Quit would run while they still exist. The early returns
    // below rely on the same order.
    SdlSession sdl;
    auto video = SdlVideo::Open({options->width, options->height, options->headless, "Quillfern"}, &error);
    if (!video) {
        return Fail(error);
    }
    video->SetIcon((assets / "art" / "real_tree.svg").string());
    std::unique_ptr<AudioPlayer> audio = OpenAudio(*options, assets / "sounds");
    SdlSystemServices system(!options->headless);
    RealClock systemClock;
    // Keeps a reference to systemClock, which therefore has to be declared first. With an offset
    // of 7200 the scenes read a time two hours ahead of the system's; a negative offset puts them
    // behind it.
    ShiftedClock clock(systemClock, options->clockOffset);
    // Tests whether a seed was given, not its value, so a seed of 0 also makes a repeatable run.
    Random random = options->seed ? Random(*options->seed) : Random();
    // Made before the scenes and freed after them: a clip on screen belongs to a scene.
    HouseAdNetwork ads({options->adSeconds, options->adFill});
    // Reminders are booked with the session's user service manager, to show while the game is closed.
    ProcessRunner commands;
    DesktopNotifications notifications(commands);

    // Holds plain pointers to objects that main owns, so those must be declared above the scenes
    // that use them. The configuration pointer leads into the optional, which must not be reset or
    // reassigned while scenes live.
    GameServices services;
    services.configuration = &*configuration;
    services.store = store.get();
    services.analytics = &analytics;
    services.clock = &clock;
    services.random = &random;
    services.seed = options->seed;
    services.audio = audio.get();
    services.system = &system;
    services.backend = backend.get();
    // A backend object exists even with this setting, since a null one has ended the program
    // above; code that wants to know must read this flag rather than test the pointer.
    services.backendOff = options->backend == "off";
    services.ads = &ads;
    // A headless run is a test or a scripted session: it books nothing on the machine.
    services.notifications = options->headless ? nullptr : &notifications;
    services.pagesAddress = StartupProbe::IsHttpBackend(options->backend) ? options->backend : "";
    services.pagesFolder = (assets / "pages").string();

    SceneManager scenes;
    RegisterScenes(scenes, services);
    scenes.LoadScene(kFirstScene);

    GameLoop::Options loopOptions;
    loopOptions.fixedStep = options->headless;
    loopOptions.stopAt = options->seconds;
    loopOptions.screenshotPath = options->screenshot;
    loopOptions.script = std::move(script);
    loopOptions.artFolder = assets / "art";
    loopOptions.regularFont = options->font;
    loopOptions.boldFont = options->boldFont;
    loopOptions.processStart = processStart;
    // The options are moved from here, and the script was moved into them before, so neither may
    // be read afterwards. The loop works on the video, scenes, system services and figures
    // declared above, and is destroyed before them.
    auto loop = GameLoop::Create(*video, scenes, system, &figures, std::move(loopOptions), &error);
    if (!loop) {
        return Fail(error);
    }
    // The order within a frame matters: links from second starts reach the backend before its
    // poll, and the probe is checked after it, so an outcome the poll delivers is logged in the
    // same frame. The captures are references to main's locals, which outlive the loop.
    loop->beforeScenes = [&] {
        // Without a lock there are no messages to take, so the list is empty. An empty string in
        // the list is still a message: it asks only for the window to come forward.
        for (const std::string& link : dataLock ? dataLock->TakeMessages() : std::vector<std::string>()) {
            SecondStart::TakeLink(link, *backend, *video);
        }
        backend->Poll();
        if (probe) {
            probe->Check();
        }
    };
    // Swipes and the arrow keys turn the pages of the introduction, when it shows.
    loop->onSwipe = [&scenes](SwipeDirection direction) {
        if (!scenes.Swipe(direction)) {
            Log::Get().debug("Swipe {0}: no page view shows", direction == SwipeDirection::Left ? "left" : "right");
        }
    };
    int code = loop->Run();
    Log::Get().info("Quit after {0:.1f} s of play, {1} frames", loop->playTime(), loop->frameCount());
    return code;
}
