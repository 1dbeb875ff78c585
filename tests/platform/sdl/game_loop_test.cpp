/*
 * Runs the game loop on a scene with one button and checks what reaches the game. The button, the
 * Journal and the loop's swipe callback all append to one list, entries, so tests check the order
 * of things as well. SetUp opens the window and loads the scene, MakeLoop then creates the loop
 * with a script, and the test calls Run or steps Frame by itself. The windowed tests feed the loop
 * SDL events in place of script lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/art/FigureLibrary.h"
#include "platform/engine/Button.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Image.h"
#include "platform/engine/SceneManager.h"
#include "platform/fake/RecordingSystemServices.h"
#include "platform/sdl/GameLoop.h"
#include "platform/sdl/SdlVideo.h"

namespace {

// Writes down the app notifications the scene gets, in order.
class Journal : public Controller {
public:
    // Must point to the test's list before the first notification; the scene's builder sets it as
    // soon as the component is added.
    std::vector<std::string>* entries = nullptr;

    void OnApplicationPause(bool paused) override { entries->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { entries->push_back("quit"); }
};

class GameLoopTest : public testing::Test {
protected:
    // Headless ignores the window's events; a window on the dummy driver takes them like a desktop one.
    virtual bool Headless() const { return true; }

    void SetUp() override {
        std::string error;
        if (!Headless()) {
            // SDL chooses its video driver when video starts, so this comes before Open. TearDown
            // takes it back for the tests that follow in this process.
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        video = SdlVideo::Open({540, 960, Headless(), "test"}, &error);
        ASSERT_TRUE(video) << error;
        scenes.Register("Test", [this](Scene& scene) {
            scene.CreateNode("Journal")->AddComponent<Journal>()->entries = &entries;
            Node* go = scene.CreateNode("Go");
            go->SetLocalPosition({540.0f, 960.0f});
            // Half size in the window: pixels 170 to 370 across and 430 to 530 down, around (270,
            // 480), where the click and the screenshot check aim.
            go->SetSize({400.0f, 200.0f});
            go->AddComponent<Image>()->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
            // The frame count is read at the click, not when the scene is built, so the entry
            // tells which frame handled it.
            go->AddComponent<Button>()->onClick.Subscribe([this] { entries.push_back("Go at " + std::to_string(frames())); });
            // A value for the loop to pass on to the system services, where the first test looks
            // for it.
            scene.manager()->screenSleepTimeout = 180;
        });
        scenes.LoadScene("Test");
        shot = std::filesystem::temp_directory_path() / ("qf_loop_" + std::to_string(::getpid()) + ".png");
    }
    void TearDown() override {
        // The loop was created on the video and goes before it.
        loop.reset();
        video.reset();
        unsetenv("SDL_VIDEODRIVER");
        std::filesystem::remove(shot);
    }

    void MakeLoop(const std::string& script, double stopAt) {
        GameLoop::Options options;
        // Time moves by the same step each frame, however fast the machine is, so a script line
        // falls on the same frame in every run.
        options.fixedStep = true;
        // Tests that end by a script line, an event or a request pass -1 here.
        options.stopAt = stopAt;
        options.screenshotPath = shot.string();
        std::string error;
        options.script = TapScript::Parse(script, &error);
        ASSERT_TRUE(options.script) << error;
        options.artFolder = std::filesystem::path(QF_SOURCE_DIR) / "assets" / "art";
        loop = GameLoop::Create(*video, scenes, system, &figures, std::move(options), &error);
        ASSERT_TRUE(loop) << error;
        loop->onSwipe = [this](SwipeDirection direction) {
            entries.push_back(direction == SwipeDirection::Left ? "swipe left" : "swipe right");
        };
    }

    // The scene is loaded before MakeLoop, so there may be no loop yet.
    std::uint64_t frames() const { return loop ? loop->frameCount() : 0; }

    std::unique_ptr<SdlVideo> video;
    SceneManager scenes;
    RecordingSystemServices system;
    FigureLibrary figures;
    std::unique_ptr<GameLoop> loop;
    std::vector<std::string> entries;
    std::filesystem::path shot;
};

TEST_F(GameLoopTest, RunsTheScriptThenWritesTheScreenshotAndQuitsSaving) {
    // At 60 steps a second the swipe is due after frame 45 and the stop after frame 60. Quitting
    // tells the scene to pause first, which is why both entries end the list.
    MakeLoop("0.5 tap Go\n0.75 swipe right\n", 1.0);
    EXPECT_EQ(loop->Run(), 0);

    // Fixed steps of 1/60 s: the tap lands on frame 31 (0.5 s played after frame 30).
    EXPECT_EQ(entries, (std::vector<std::string>{"Go at 31", "swipe right", "pause", "quit"}));
    EXPECT_NEAR(loop->playTime(), 1.0, 1e-9);
    EXPECT_EQ(system.screenSleepTimeout, 180);

    SDL_Surface* image = IMG_Load(shot.string().c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 540);
    EXPECT_EQ(image->h, 960);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGB24, 0);
    // Row 480, column 270, three bytes a pixel. Rows are pitch bytes apart, since SDL may pad them
    // beyond width * 3.
    auto* middle = static_cast<std::uint8_t*>(rgb->pixels) + 480 * rgb->pitch + 270 * 3;
    EXPECT_EQ(middle[0], 255) << "the red button is in the picture";
    EXPECT_EQ(middle[1], 0);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(image);
}

TEST_F(GameLoopTest, AScriptedPauseStopsPlayTimeUntilTheResume) {
    // Play time stands still at 0.2 after the pause, so the tap and the resume must carry that
    // same time to come due; the quit at 0.3 is only reached once time runs again.
    MakeLoop("0.2 pause\n0.2 tap Go\n0.2 resume\n0.3 quit\n", -1.0);
    EXPECT_EQ(loop->Run(), 0);
    // 0.2 s is 12 frames, so the tap lands on frame 13, and buttons still answer while paused. The
    // second pause belongs to the quit.
    EXPECT_EQ(entries, (std::vector<std::string>{"pause", "Go at 13", "resume", "pause", "quit"}));
    // Ending by a scripted quit writes no screenshot, though a path was given.
    EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST_F(GameLoopTest, QuittingFromOutsideEndsTheFrameWithPauseAndQuit) {
    MakeLoop("", -1.0);
    EXPECT_TRUE(loop->Frame());
    EXPECT_TRUE(loop->Frame());
    // The request is carried out by the next Frame, which returns false to say that the loop is
    // over.
    loop->RequestQuit();
    EXPECT_FALSE(loop->Frame());
    EXPECT_EQ(entries, (std::vector<std::string>{"pause", "quit"}));
    EXPECT_TRUE(scenes.isQuitting());
}

class WindowedGameLoopTest : public GameLoopTest {
protected:
    bool Headless() const override { return false; }

    static void Push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
        // number on an error.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void WindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        Push(event);
    }
    static void Key(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        Push(event);
    }
    static void Click(int x, int y) {
        // Press and release are queued together, so a single Frame sees the whole click.
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
            Push(event);
        }
    }
};

TEST_F(WindowedGameLoopTest, LosingFocusOrMinimisingPausesUntilTheWindowIsBack) {
    MakeLoop("", -1.0);
    ASSERT_TRUE(loop->Frame());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(loop->Frame());
    double pausedAt = loop->playTime();
    ASSERT_TRUE(loop->Frame());
    EXPECT_EQ(loop->playTime(), pausedAt) << "play time stands still while paused";
    // Two reasons to pause overlap here: the focus returns while the window is still minimised.
    // Play may go on only when neither is left.
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop->Frame());
    EXPECT_TRUE(scenes.isPaused()) << "still minimised";
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(loop->Frame());
    EXPECT_FALSE(scenes.isPaused());
    // However many window events came, the scene hears of one pause and one resume.
    EXPECT_EQ(entries, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(WindowedGameLoopTest, ClicksArrowKeysAndCtrlQReachTheGame) {
    MakeLoop("", -1.0);
    ASSERT_TRUE(loop->Frame());
    Click(270, 480);    // the middle of the window: the button
    Click(20, 20);      // nothing there
    ASSERT_TRUE(loop->Frame());
    Key(SDLK_LEFT);
    Key(SDLK_q);        // a plain q does nothing
    ASSERT_TRUE(loop->Frame());
    // The same key as before, now with Ctrl held, ends the game.
    Key(SDLK_q, KMOD_LCTRL);
    EXPECT_FALSE(loop->Frame());
    // The first Frame ran before the click was queued, so the button answers on frame 2. The click
    // in the corner leaves no entry.
    EXPECT_EQ(entries, (std::vector<std::string>{"Go at 2", "swipe left", "pause", "quit"}));
}

TEST_F(WindowedGameLoopTest, ClosingTheWindowSavesLikeAPauseAndQuits) {
    MakeLoop("", -1.0);
    ASSERT_TRUE(loop->Frame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // The close event is handled within this very Frame, with the pause still sent ahead of the
    // quit.
    EXPECT_FALSE(loop->Frame());
    EXPECT_EQ(entries, (std::vector<std::string>{"pause", "quit"}));
}

}  // namespace
