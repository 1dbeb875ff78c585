#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/engine/PointerRouter.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/FrameCanvas.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/NodeRenderer.h"
#include "platform/sdl/SvgCache.h"
#include "platform/sdl/TapScript.h"
#include "platform/sdl/TextCache.h"

class FigureLibrary;
class SceneManager;
class SdlVideo;
class SystemServices;

// The game's loop on SDL. Frame() is one iteration, so a desktop loop, a test or another host can
// drive it: it reads the window's input, runs the script steps that are due, steps the scenes,
// draws the active one (only when it looks different from the frame shown) and writes the
// screenshot when its time has come. Minimising the window or
// losing focus pauses the game; closing it or Ctrl+Q pauses (which saves) and then quits.
// Run keeps the scenes' target frame rate while anything changes but gently, and a lower one
// (FramePacer) while the screen changes gently; input brings the target rate back at once. With
// fixed steps every frame is run, as fast as the machine goes.
class GameLoop {
public:
    struct Options {
        // Steps of exactly 1 / targetFrameRate, as fast as the machine goes, instead of real time.
        bool fixedStep = false;
        // Seconds of play after which the game quits (writing the screenshot first, when it has a
        // path); negative to play on.
        double stopAt = -1.0;
        std::string screenshotPath;
        std::optional<TapScript> script;
        std::filesystem::path artFolder;
        // Font files; empty asks fontconfig.
        std::string regularFont;
        std::string boldFont;
        // Where "first frame after N ms" counts from.
        std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
    };

    // The longest step a slow frame may take, so that a stall does not jump the game ahead.
    static constexpr double kMaxDeltaTime = 0.1;

    // Opens the fonts; nullptr with *error when there are none.
    static std::unique_ptr<GameLoop> Create(SdlVideo& video, SceneManager& scenes, SystemServices& system,
                                            const FigureLibrary* figures, Options options, std::string* error);

    // Runs each frame before the scenes step (the backend's poll).
    std::function<void()> beforeScenes;
    // Runs for each swipe, arrow key or scripted swipe.
    std::function<void(SwipeDirection)> onSwipe;

    // One iteration; false once the game has quit.
    bool Frame();
    // Frames at the target rate until the game quits; the exit code (1 when the screenshot failed).
    int Run();
    // Pauses the scenes (they save) and quits them at the end of this frame.
    void RequestQuit() { quitRequested = true; }

    double playTime() const { return played; }
    std::uint64_t frameCount() const { return frames; }
    int exitCode() const { return exit; }
    PointerRouter& pointer() { return router; }

private:
    GameLoop(SdlVideo& video, SceneManager& scenes, SystemServices& system, const FigureLibrary* figures, Options options);

    double NextDeltaTime();
    // Seconds on the performance counter, for the pacer.
    static double Now();
    // Waits up to seconds, ending early when input arrives.
    void Rest(double seconds);
    // Tells the pacer whether the frame just recorded (if one was) changed only gently, and how fast.
    void PaceAfterRecord(bool recorded);
    void HandleEvents();
    void HandleEvent(const SDL_Event& event);
    void HandleKey(const SDL_KeyboardEvent& key);
    void HandleWindow(const SDL_WindowEvent& window);
    void RunScript();
    void Tap(const ScriptStep& step);
    void RunDeveloperCommand(const ScriptStep& step);
    void Swipe(SwipeDirection direction);
    // A scripted turn of the mouse wheel over the middle of the screen.
    void Wheel(const ScriptStep& step);
    void UpdatePause();
    // Draws the active scene and true, unless it would look as the last frame did (and always is
    // false): then nothing is drawn and false. A frame that changed in places only is drawn again
    // there, onto the kept last frame; one drawn always is drawn whole.
    bool Draw(bool always);
    Vec2 CanvasPoint(Vec2 windowPoint) const;
    Vec2 FingerPoint(float x, float y) const;

    SdlVideo& video;
    SceneManager& scenes;
    SystemServices& system;
    Options options;
    FontLibrary fonts;
    SvgCache art;
    TextCache texts;
    NodeRenderer renderer;
    FrameCanvas canvas;
    FramePacer pacer;
    PointerRouter router;

    std::uint64_t frames = 0;
    double played = 0.0;
    double lastDelta = 0.0;
    Uint64 lastCounter = 0;
    bool quitRequested = false;
    bool stopped = false;
    bool firstFrameLogged = false;
    int exit = 0;
    int sleepTimeout = 0;
    bool sleepTimeoutSent = false;
    std::optional<SDL_FingerID> finger;
    bool minimised = false;
    bool unfocused = false;
    bool background = false;
    bool scriptPaused = false;
    bool redrawWanted = true;
};
