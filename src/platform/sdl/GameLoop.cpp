/*
 * Runs the game frame by frame: measure the time step, take events and due script steps, advance
 * the scenes, then draw, present and rest until the next frame is due. Real and scripted input
 * meet in the same router, scenes and pacer, with positions turned into canvas units first. Play
 * time stands still during a pause and drives the script and the planned stop. Drawing also tells
 * the pacer how much changed, which sets the length of the rest. A quit is acted on at the end of
 * a frame.
 */
#include "platform/sdl/GameLoop.h"

#include <algorithm>
#include <limits>

#include "platform/engine/HitTester.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayTime.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ScriptCommandHandler.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/system/SystemServices.h"

namespace {

// The colour of the bars beside or above a canvas that does not fill the window.
constexpr SDL_Color kLetterbox{18, 38, 28, 255};
// Canvas units one notch of the mouse wheel scrolls.
constexpr float kWheelStep = 90.0f;
// While resting at the low frame rate, input is looked for this often: within a frame at the
// full rate, with few enough wake-ups that a still screen leaves the processor asleep.
constexpr Uint32 kInputCheckMs = 12;

// Events that should end a rest at once: the player's input, the window and the app's life.
bool Wakes(Uint32 type) {
    // The ranges rely on SDL numbering its event types in groups: keyboard, text, mouse, joystick,
    // controller, touch and gesture events lie between SDL_KEYDOWN and SDL_MULTIGESTURE.
    return type == SDL_QUIT || (type >= SDL_APP_TERMINATING && type <= SDL_APP_DIDENTERFOREGROUND) ||
           type == SDL_WINDOWEVENT || (type >= SDL_KEYDOWN && type <= SDL_MULTIGESTURE);
}

// The player's own input, which keeps the frame rate up for a while.
bool IsInput(Uint32 type) {
    // Mouse motion lies in this range too, so a moving pointer alone holds the target rate.
    return type >= SDL_KEYDOWN && type <= SDL_MULTIGESTURE;
}

}  // namespace

std::unique_ptr<GameLoop> GameLoop::Create(SdlVideo& video, SceneManager& scenes, SystemServices& system,
                                           const FigureLibrary* figures, Options options, std::string* error) {
    // A constructor cannot return a failure, so the fonts are opened after it; if that fails, the
    // loop is destroyed again and the caller gets null with the reason in *error.
    std::unique_ptr<GameLoop> loop(new GameLoop(video, scenes, system, figures, std::move(options)));
    if (!loop->fonts.Open(loop->options.regularFont, loop->options.boldFont, error)) {
        return nullptr;
    }
    return loop;
}

GameLoop::GameLoop(SdlVideo& video, SceneManager& scenes, SystemServices& system, const FigureLibrary* figures,
                   Options options)
    : video(video), scenes(scenes), system(system), options(std::move(options)),
      art(video.renderer(), this->options.artFolder), texts(video.renderer(), fonts),
      renderer(video.renderer(), art, texts, figures), canvas(video.renderer()) {
    // Swipes the router recognises take the same way out as the arrow keys and the script's
    // swipes.
    router.onSwipe = [this](SwipeDirection direction) { Swipe(direction); };
    // SDL may start with text input on; HandleEvents turns it on once a field has the focus.
    SDL_StopTextInput();
}

// The first frame has no earlier mark to measure from and takes the nominal step, 1/60 s at a
// target of 60; a fixed step takes it every time. Otherwise it is the real time since the last
// frame, capped at kMaxDeltaTime so that a long stall does not make the scenes leap.
double GameLoop::NextDeltaTime() {
    double step = 1.0 / std::max(1, scenes.targetFrameRate);
    Uint64 now = SDL_GetPerformanceCounter();
    double delta = step;
    if (!options.fixedStep && lastCounter != 0) {
        delta = std::clamp(static_cast<double>(now - lastCounter) / SDL_GetPerformanceFrequency(), 0.0, kMaxDeltaTime);
    }
    // Run also reads this mark, to tell how much of the frame's budget is spent.
    lastCounter = now;
    lastDelta = delta;
    return delta;
}

double GameLoop::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool GameLoop::Frame() {
    double delta = NextDeltaTime();
    ++frames;
    HandleEvents();
    RunScript();
    if (beforeScenes) {
        beforeScenes();
    }
    scenes.Frame(delta);
    // Play time grows only here, so a pause delays the script's steps and the planned stop by its
    // own length.
    if (!scenes.isPaused()) {
        played += delta;
        if (Scene* active = scenes.activeScene()) {
            router.Step(active->root(), delta);
        }
    }
    if (!sleepTimeoutSent || scenes.screenSleepTimeout != sleepTimeout) {
        sleepTimeout = scenes.screenSleepTimeout;
        sleepTimeoutSent = true;
        if (sleepTimeout != SceneManager::kSystemSleepSetting) {
            system.SetScreenSleepTimeout(sleepTimeout);
        }
    }
    // A negative stopAt means no planned stop. The tolerance is there because summed steps such as
    // 1/60 may end a hair below the round time asked for, which would cost one more frame.
    bool shotDue = options.stopAt >= 0.0 && !stopped && played >= options.stopAt - kPlayTimeTolerance;
    // A frame that would show what the window already shows is neither drawn nor presented.
    bool drawn = !minimised && Draw(shotDue);
    // The screenshot comes after Draw and before the present, as a presented back buffer need not
    // hold the picture any longer.
    if (shotDue) {
        stopped = true;
        std::string error;
        if (options.screenshotPath.empty()) {
            Log::Get().info("Stopping after {0:.2f} s of play", played);
        } else if (video.SaveScreenshot(options.screenshotPath, &error)) {
            Log::Get().info("Screenshot of {0:.2f} s of play written to {1}", played, options.screenshotPath);
        } else {
            Log::Get().error("Screenshot failed: {0}", error);
            exit = 1;
        }
        RequestQuit();
    }
    if (drawn) {
        SDL_RenderPresent(video.renderer());
    }
    if (!firstFrameLogged && scenes.activeScene() != nullptr) {
        firstFrameLogged = true;
        auto elapsed = std::chrono::steady_clock::now() - options.processStart;
        Log::Get().info("first frame after {0} ms",
                        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    // Checked last, so the frame in which the quit was asked for is still finished and shown. The
    // scenes are paused before they are told to quit, unless they already were.
    if (quitRequested) {
        if (!scenes.isPaused()) {
            scenes.Pause(true);
        }
        scenes.Quit();
        return false;
    }
    return true;
}

int GameLoop::Run() {
    while (Frame()) {
        // With a fixed step the game's time does not depend on the clock, so frames follow each
        // other without a rest.
        if (options.fixedStep) {
            continue;
        }
        // Asked after the frame, so that what it recorded already counts. At 15 frames a second
        // the budget is about 66 ms; a frame that took 6 ms leaves about 60 to rest.
        double budget = 1.0 / pacer.FrameRate(scenes.targetFrameRate, Now());
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastCounter) / SDL_GetPerformanceFrequency();
        // The null event leaves what arrived in the queue for the next HandleEvents. With nothing
        // arriving the wait ends after 100 ms, so the loop still turns about ten times a second.
        if (minimised) {
            // Nothing is drawn: wait for the window to come back rather than spin.
            SDL_WaitEventTimeout(nullptr, 100);
        } else if (spent < budget) {
            Rest(budget - spent);
        }
    }
    return exit;
}

void GameLoop::Rest(double seconds) {
    // Cutting off the fraction keeps the requested rest from running past the budget.
    auto total = static_cast<Uint32>(seconds * 1000.0);
    // At the target rate the rest is short enough to sleep in one piece.
    if (!pacer.calm(Now())) {
        SDL_Delay(total);
        return;
    }
    // A tap while the screen is calm is answered on the next check, not at the end of the rest.
    SDL_Event waiting[8];
    for (Uint32 rested = 0; rested < total;) {
        // The last step is only what is left: 50 ms goes as four steps of 12 and one of 2. This
        // also keeps rested from passing total.
        Uint32 step = std::min(kInputCheckMs, total - rested);
        SDL_Delay(step);
        rested += step;
        SDL_PumpEvents();
        // Peeking does not remove the events; HandleEvents still has to find them in the next
        // frame.
        int count = SDL_PeepEvents(waiting, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < count; ++i) {
            if (Wakes(waiting[i].type)) {
                return;
            }
        }
    }
}

// Turns what the renderer saw change into speeds per second for the pacer. The infinite values
// used between scenes fail the share test below, so such a frame counts as busy.
void GameLoop::PaceAfterRecord(bool recorded) {
    if (options.fixedStep) {
        return;
    }
    // Between scenes nothing was recorded to judge by: the target rate holds.
    constexpr double kChanged = std::numeric_limits<double>::infinity();
    QuadPainter::Change change = recorded ? renderer.Changes() : QuadPainter::Change{kChanged, kChanged, kChanged};
    CanvasGeometry geometry = video.Geometry();
    // Motion comes in pixels and the pacer wants canvas units: 2 pixels at scale 0.5 are 4 units.
    // The lower bound keeps a zero scale from dividing by zero.
    double units = change.motion / std::max(0.001f, geometry.scale());
    double window = static_cast<double>(geometry.pixelWidth()) * geometry.pixelHeight();
    // Speeds need a positive time step, and in a window of 1000x800 pixels the pictures that came
    // or went may cover 8000 pixels at most.
    bool gentle = lastDelta > 0.0 && change.cameOrWent <= FramePacer::kGentleShare * window;
    int smooth = gentle ? FramePacer::SmoothRate(units / lastDelta, change.fade / lastDelta)
                        : std::numeric_limits<int>::max();
    // Calm only if fewer frames than the target are enough. One unit in 1/60 s is 60 units a
    // second, which 15 frames carry; four units need 60, so at a target of 60 that frame is busy.
    pacer.Frame(Now(), smooth < std::max(1, scenes.targetFrameRate), smooth);
}

// Returns whether there is something to present. The scene is recorded even when nothing gets
// drawn, since the comparison with the frame before comes from that; always forces a whole
// drawing.
bool GameLoop::Draw(bool always) {
    SDL_Renderer* sdl = video.renderer();
    Scene* active = scenes.activeScene();
    bool changed = true;
    if (active != nullptr) {
        art.BeginFrame(frames);
        texts.BeginFrame(frames);
        changed = renderer.Record(active->root(), video.Geometry(), router.pressedNode(), router.focusedField());
    }
    // Comes before the early return, so that unchanged frames count as calm and let the rate fall.
    PaceAfterRecord(active != nullptr);
    if (!changed && !always && !redrawWanted) {
        return false;
    }
    // Hold chooses where drawing goes, so it precedes all drawing. Changes alone are submitted
    // only onto a kept frame; if one of the conditions fails, the canvas is cleared and drawn
    // whole.
    bool kept = canvas.Hold();
    bool inPlaces = kept && !always && !redrawWanted && active != nullptr && renderer.SubmitChanges(kLetterbox);
    // Draw is not called while minimised, so a redraw asked for then stays due until the window is
    // back.
    redrawWanted = false;
    if (!inPlaces) {
        SDL_SetRenderDrawColor(sdl, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
        SDL_RenderClear(sdl);
        if (active != nullptr) {
            renderer.Submit();
        }
    }
    // Sends drawing back to the window, which both the screenshot and the present come after.
    canvas.Show();
    return true;
}

Vec2 GameLoop::CanvasPoint(Vec2 windowPoint) const {
    // Window units and pixels differ on high-density screens, hence the step through pixels.
    return video.Geometry().ToCanvas(video.WindowToPixels(windowPoint));
}

Vec2 GameLoop::FingerPoint(float x, float y) const {
    CanvasGeometry geometry = video.Geometry();
    // SDL gives finger positions as shares of the window: 0.5, 0.5 in 1280x720 pixels is 640, 360.
    return geometry.ToCanvas({x * geometry.pixelWidth(), y * geometry.pixelHeight()});
}

void GameLoop::HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
    }
    // Compared once the queue is empty, so a focus that moves from field to field within one frame
    // does not switch text input off and on.
    bool typing = router.focusedField() != nullptr;
    if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) {
        typing ? SDL_StartTextInput() : SDL_StopTextInput();
    }
}

void GameLoop::HandleEvent(const SDL_Event& event) {
    if (IsInput(event.type)) {
        pacer.Input(Now());
    }
    Scene* active = scenes.activeScene();
    Node* root = active ? &active->root() : nullptr;
    // The event's own time in seconds, 1500 ms being 1.5, so that waiting in the queue does not
    // distort the timing of a gesture.
    double seconds = event.common.timestamp / 1000.0;
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background = event.type == SDL_APP_WILLENTERBACKGROUND;
            UpdatePause();
            break;
        case SDL_WINDOWEVENT:
            HandleWindow(event.window);
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key);
            break;
        case SDL_TEXTINPUT:
            router.TypeText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report touches as mouse events under SDL_TOUCH_MOUSEID; they are
            // skipped because the finger cases below handle the touch itself.
            if (root != nullptr && event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                Vec2 point = CanvasPoint({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    router.Press(*root, point, seconds);
                } else {
                    router.Release(*root, point, seconds);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (root != nullptr && (event.motion.state & SDL_BUTTON_LMASK) != 0 && event.motion.which != SDL_TOUCH_MOUSEID) {
                router.Move(*root, CanvasPoint({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}), seconds);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (root != nullptr) {
                // A wheel event's x and y are amounts scrolled, so the pointer's place is asked
                // for separately.
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                // The sign is turned round: a notch away from the user gives -90 units, half a
                // notch towards them 45.
                router.Wheel(*root, CanvasPoint({static_cast<float>(x), static_cast<float>(y)}), -event.wheel.preciseY * kWheelStep);
            }
            break;
        case SDL_FINGERDOWN:
            // One finger at a time drives the router; others are ignored until it lifts or is
            // forgotten.
            if (root != nullptr && !finger) {
                finger = event.tfinger.fingerId;
                router.Press(*root, FingerPoint(event.tfinger.x, event.tfinger.y), seconds);
            }
            break;
        case SDL_FINGERMOTION:
            if (root != nullptr && finger == event.tfinger.fingerId) {
                router.Move(*root, FingerPoint(event.tfinger.x, event.tfinger.y), seconds);
            }
            break;
        case SDL_FINGERUP:
            if (finger == event.tfinger.fingerId) {
                // Freed even when there is no scene, or no later touch would be accepted.
                finger.reset();
                if (root != nullptr) {
                    router.Release(*root, FingerPoint(event.tfinger.x, event.tfinger.y), seconds);
                }
            }
            break;
        default:
            break;
    }
}

void GameLoop::HandleKey(const SDL_KeyboardEvent& key) {
    SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_q && (key.keysym.mod & KMOD_CTRL) != 0) {
        RequestQuit();
        return;
    }
    // A focused field takes every key but Ctrl+Q: Esc ends the typing instead of going back, and
    // the arrows do not swipe. Characters come separately, as SDL_TEXTINPUT. Backspace may repeat
    // while held.
    if (router.focusedField() != nullptr) {
        if (code == SDLK_BACKSPACE) {
            router.Backspace();
        } else if (code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_ESCAPE) {
            router.Submit();
        }
        return;
    }
    // The phone's Back arrives as AC_BACK; on a desktop Esc stands in for it.
    if (key.repeat == 0 && (code == SDLK_ESCAPE || code == SDLK_AC_BACK)) {
        scenes.Back();
        return;
    }
    // A held key sends repeats; only its first press swipes.
    if (key.repeat == 0 && (code == SDLK_LEFT || code == SDLK_RIGHT)) {
        Swipe(code == SDLK_LEFT ? SwipeDirection::Left : SwipeDirection::Right);
    }
}

void GameLoop::HandleWindow(const SDL_WindowEvent& window) {
    // Headless there is no desktop to lose focus to; the dummy window's events mean nothing.
    if (video.headless()) {
        return;
    }
    // Shown again, resized or uncovered: the window needs its picture whether or not it changed.
    redrawWanted = true;
    switch (window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: unfocused = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused = false; break;
        default: return;
    }
    // The release may never reach a window that lost the focus, so the press under way is dropped
    // and its finger forgotten.
    if (unfocused || minimised) {
        router.Cancel();
        finger.reset();
    }
    UpdatePause();
}

void GameLoop::UpdatePause() {
    // The game runs only when no reason to pause is left: regaining the focus does not resume it
    // while the script holds it paused. The scenes are told only of a change.
    bool paused = minimised || unfocused || background || scriptPaused;
    if (paused != scenes.isPaused()) {
        Log::Get().info(paused ? "Game paused" : "Game resumed");
        scenes.Pause(paused);
    }
}

void GameLoop::RunScript() {
    if (!options.script) {
        return;
    }
    for (const ScriptStep& step : options.script->TakeDue(played + kPlayTimeTolerance)) {
        // A scripted step raises the frame rate just as the player's input does.
        pacer.Input(Now());
        switch (step.action) {
            case ScriptStep::Action::Tap: Tap(step); break;
            // Any argument other than "left" swipes right.
            case ScriptStep::Action::Swipe: Swipe(step.argument == "left" ? SwipeDirection::Left : SwipeDirection::Right); break;
            case ScriptStep::Action::Wheel: Wheel(step); break;
            // The Esc key, the phone's Back.
            case ScriptStep::Action::Back: scenes.Back(); break;
            case ScriptStep::Action::Pause:
            case ScriptStep::Action::Resume:
                scriptPaused = step.action == ScriptStep::Action::Pause;
                UpdatePause();
                break;
            case ScriptStep::Action::Quit: RequestQuit(); break;
            case ScriptStep::Action::Developer: RunDeveloperCommand(step); break;
        }
    }
}

void GameLoop::RunDeveloperCommand(const ScriptStep& step) {
    Scene* active = scenes.activeScene();
    auto* handler = active ? active->FindObjectOfType<ScriptCommandHandler>() : nullptr;
    if (handler == nullptr) {
        Log::Get().warn("Script line {0}: the scene \"{1}\" takes no developer command", step.line,
                        active ? active->name() : std::string("(none)"));
        return;
    }
    // The handler answers with an empty string when the command worked, otherwise with what went
    // wrong.
    std::string problem = handler->Run(step.argument);
    if (problem.empty()) {
        Log::Get().info("Script line {0}: dev {1}", step.line, step.argument);
    } else {
        Log::Get().warn("Script line {0}: dev {1}: {2}", step.line, step.argument, problem);
    }
}

void GameLoop::Tap(const ScriptStep& step) {
    Scene* active = scenes.activeScene();
    Node* node = active ? active->FindNode(step.argument) : nullptr;
    if (node == nullptr || !node->activeInHierarchy()) {
        Log::Get().warn("Script line {0}: no active node \"{1}\" to tap", step.line, step.argument);
        return;
    }
    // Named before it happens, so the log reads cause before effect.
    Vec2 point = HitTester::CentreOf(*node);
    // The tap goes to a point, not to the node: if another node covers the centre, that one gets
    // it, as under a real finger. The log then names both.
    TapTarget reached = HitTester::FindTapTarget(active->root(), point);
    if (reached.node != node) {
        Log::Get().info("Script line {0}: a tap on \"{1}\" reaches \"{2}\"", step.line, step.argument,
                        reached.node ? reached.node->name() : std::string("nothing"));
    } else {
        Log::Get().info("Script line {0}: tap \"{1}\"", step.line, step.argument);
    }
    router.Tap(active->root(), point, played);
}

void GameLoop::Wheel(const ScriptStep& step) {
    Scene* active = scenes.activeScene();
    if (active == nullptr) {
        return;
    }
    // Over the middle of the screen, where the tree scrolls.
    router.Wheel(active->root(), FingerPoint(0.5f, 0.5f), std::stof(step.argument));
}

// Arrow keys, script steps and the router's gestures all end here; with no onSwipe set, a swipe
// does nothing.
void GameLoop::Swipe(SwipeDirection direction) {
    if (onSwipe) {
        onSwipe(direction);
    }
}
