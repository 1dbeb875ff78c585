// The game as the player runs it, without a display: the real scenes on the software renderer;
// and a turned figure part drawn the two ways the software renderer may draw it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "content/Scenes.h"
#include "economy/Configuration.h"
#include "platform/analytics/RecordingAnalyticsProvider.h"
#include "platform/art/FigureLibrary.h"
#include "platform/backend/OfflineTransport.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/sdl/GameLoop.h"
#include "platform/sdl/SdlAudioPlayer.h"
#include "platform/sdl/SdlSystemServices.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/QuadPainter.h"
#include "platform/sdl/SilentAudioPlayer.h"
#include "platform/sdl/SvgCache.h"
#include "platform/sdl/TurnedPictures.h"
#include "platform/store/MemoryPreferenceStore.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(QF_SOURCE_DIR) / "assets";

// Everything main() wires, with a store in memory and no network, in a 540 x 960 headless window.
class Game {
public:
    Game() {
        Log::SetLevel("error");
        std::string error;
        configuration = Configuration::Load((kAssets / "config" / "configuration.json").string(), &error);
        figures.LoadFolder(kAssets / "art" / "figures");
        video = SdlVideo::Open({540, 960, true, "bench"}, &error);
        services.configuration = &*configuration;
        services.store = &store;
        services.analytics = &analytics;
        services.clock = &clock;
        services.random = &random;
        services.audio = &audio;
        services.system = &system;
        services.backend = backend.get();
        RegisterScenes(scenes, services);
        scenes.LoadScene(kFirstScene);
        GameLoop::Options options;
        options.fixedStep = true;
        options.artFolder = kAssets / "art";
        loop = GameLoop::Create(*video, scenes, system, &figures, std::move(options), &error);
        loop->beforeScenes = [this] { backend->Poll(); };
    }

    // Plays on until the main screen has been up for a few seconds, past the intro and the loading
    // bar; false when it does not come within a minute of play.
    bool ReachMainScreen() {
        while (!OnMainScreen() || loop->playTime() < kSettledSeconds) {
            if (loop->playTime() > kGiveUpSeconds || !loop->Frame()) {
                return false;
            }
        }
        return true;
    }
    bool OnMainScreen() const { return scenes.activeScene() != nullptr && scenes.activeScene()->name() == "Game"; }

    static constexpr double kSettledSeconds = 12.0;
    static constexpr double kGiveUpSeconds = 60.0;

    std::optional<Configuration> configuration;
    FigureLibrary figures;
    MemoryPreferenceStore store;
    RecordingAnalyticsProvider analytics;
    RealClock clock;
    Random random{7};
    SilentAudioPlayer audio{SdlAudioPlayer::Catalogue(kAssets / "sounds")};
    SdlSystemServices system{false};
    std::unique_ptr<Backend> backend = MakeOffBackend();
    GameServices services;
    std::unique_ptr<SdlVideo> video;
    SceneManager scenes;
    std::unique_ptr<GameLoop> loop;
};

// One frame of the main screen: input, the game's logic, drawing and presenting.
void BM_MainScreenFrame(benchmark::State& state) {
    Game game;
    if (!game.ReachMainScreen()) {
        state.SkipWithError("the main screen never came");
        return;
    }
    for (auto _ : state) {
        game.loop->Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From nothing to the first frame on screen: SDL, fonts, figures, the scenes and the intro drawn.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        while (game.scenes.activeScene() == nullptr) {
            game.loop->Frame();
        }
        benchmark::DoNotOptimize(game.loop->frameCount());
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// A figure's part at 1080 x 1920 swinging through an idle loop's poses, ten degrees either way,
// a frame each: filled by the renderer's triangles (0) or copied from kept pictures (1).
void BM_TurnedPart(benchmark::State& state) {
    constexpr int kPoses = 36;
    constexpr float kSwing = 10.0f * 3.14159265f / 180.0f;
    std::string error;
    std::unique_ptr<SdlVideo> video = SdlVideo::Open({1080, 1920, true, "bench"}, &error);
    if (video == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_Renderer* renderer = video->renderer();
    SvgCache art(renderer, kAssets / "art");
    TurnedPictures pictures(renderer);
    art.BeginFrame(1);
    const CachedTexture* tail = art.Get("figures/monkey/tail", 100, 117);
    if (tail == nullptr) {
        state.SkipWithError("no art for the part");
        return;
    }
    bool kept = state.range(0) == 1;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        pictures.BeginFrame();
        float angle = kSwing * std::sin(6.2831853f * static_cast<float>(frame++ % kPoses) / kPoses);
        Vec2 across{100.0f * std::cos(angle), 100.0f * std::sin(angle)};
        Vec2 down{-117.0f * std::sin(angle), 117.0f * std::cos(angle)};
        Vec2 at{400.3f, 900.6f};
        PixelQuad quad{at, at + across, at + across + down, at + down};
        if (!kept || !pictures.Draw(*tail, quad, UvRect{}, SDL_Color{255, 255, 255, 255})) {
            SDL_Vertex vertices[4] = {{{quad.topLeft.x, quad.topLeft.y}, {255, 255, 255, 255}, {0.0f, 0.0f}},
                                      {{quad.topRight.x, quad.topRight.y}, {255, 255, 255, 255}, {1.0f, 0.0f}},
                                      {{quad.bottomRight.x, quad.bottomRight.y}, {255, 255, 255, 255}, {1.0f, 1.0f}},
                                      {{quad.bottomLeft.x, quad.bottomLeft.y}, {255, 255, 255, 255}, {0.0f, 1.0f}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_SetTextureBlendMode(tail->texture, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer, tail->texture, vertices, 4, indices, 6);
        }
        // The software renderer draws when its queue is flushed.
        SDL_RenderFlush(renderer);
    }
}
BENCHMARK(BM_TurnedPart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
