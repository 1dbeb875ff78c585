#include "platform/sdl/SdlVideo.h"

#include <cstring>
#include <string>

#include <SDL_image.h>
#include <SDL_opengl.h>
#include <SDL_ttf.h>

#include "platform/engine/Log.h"

namespace {

// The name of the graphics driver behind an OpenGL renderer when that driver draws on the
// processor (as Mesa does on a machine without a graphics card); empty otherwise. The software
// renderer draws the game's frames in a fraction of the time such a driver takes.
std::string ProcessorDrawnGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) {
        return {};
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    if (name == nullptr) {
        return {};
    }
    std::string driver(reinterpret_cast<const char*>(name));
    for (const char* drawnOnTheProcessor : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"}) {
        if (driver.find(drawnOnTheProcessor) != std::string::npos) {
            return driver;
        }
    }
    return {};
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::Open(const Options& options, std::string* error) {
    std::unique_ptr<SdlVideo> video(new SdlVideo());
    video->isHeadless = options.headless;
    if (options.headless) {
        // The dummy driver keeps the window's pixels in memory for the software renderer and,
        // unlike the offscreen one, loads no graphics driver at all.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    // Smooth scaling for art drawn between its rasterised sizes.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Mouse clicks stay mouse events; touches are read as touches (their mouse copies are skipped).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("SDL video cannot start: ") + SDL_GetError();
        return nullptr;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        *error = std::string("SDL_image cannot start: ") + IMG_GetError();
        return nullptr;
    }
    video->imageStarted = true;
    if (TTF_Init() != 0) {
        *error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    video->fontsStarted = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    video->sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (video->sdlWindow == nullptr) {
        *error = std::string("the window cannot open: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(video->sdlWindow, kSmallestWidth, kSmallestHeight);
    if (!options.headless) {
        video->sdlRenderer = SDL_CreateRenderer(video->sdlWindow, -1, SDL_RENDERER_ACCELERATED);
        // A renderer asked for by name is kept whatever draws it.
        std::string slow = video->sdlRenderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr
                               ? ProcessorDrawnGl(video->sdlRenderer)
                               : std::string();
        if (!slow.empty()) {
            Log::Get().info("The graphics driver ({0}) draws on the processor: the software renderer is faster", slow);
            SDL_DestroyRenderer(video->sdlRenderer);
            video->sdlRenderer = nullptr;
        }
    }
    if (video->sdlRenderer == nullptr) {
        video->sdlRenderer = SDL_CreateRenderer(video->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (video->sdlRenderer == nullptr) {
        *error = std::string("no renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(video->sdlRenderer, &info);
    Log::Get().info("Window {0}x{1}, {2} renderer, video driver {3}", options.width, options.height,
                    info.name != nullptr ? info.name : "?", SDL_GetCurrentVideoDriver());
    return video;
}

SdlVideo::~SdlVideo() {
    if (sdlRenderer != nullptr) {
        SDL_DestroyRenderer(sdlRenderer);
    }
    if (sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
    }
    if (fontsStarted) {
        TTF_Quit();
    }
    if (imageStarted) {
        IMG_Quit();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

CanvasGeometry SdlVideo::Geometry() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &width, &height);
    return CanvasGeometry(width, height);
}

Vec2 SdlVideo::WindowToPixels(Vec2 point) const {
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(sdlWindow, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(sdlRenderer, &pixelWidth, &pixelHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        return point;
    }
    return {point.x * pixelWidth / windowWidth, point.y * pixelHeight / windowHeight};
}

void SdlVideo::SetIcon(const std::string& svgFile) {
    constexpr int kIconSize = 128;
    SDL_RWops* stream = SDL_RWFromFile(svgFile.c_str(), "rb");
    SDL_Surface* icon = stream ? IMG_LoadSizedSVG_RW(stream, kIconSize, kIconSize) : nullptr;
    if (stream != nullptr) {
        SDL_RWclose(stream);
    }
    if (icon == nullptr) {
        Log::Get().warn("No window icon from {0}", svgFile);
        return;
    }
    SDL_SetWindowIcon(sdlWindow, icon);
    SDL_FreeSurface(icon);
}

bool SdlVideo::SaveScreenshot(const std::string& path, std::string* error) const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &width, &height);
    // Without alpha: the window's own alpha channel means nothing and would make the image see-through.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (shot == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    bool saved = SDL_RenderReadPixels(sdlRenderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!saved) {
        *error = std::string("the frame cannot be read: ") + SDL_GetError();
    } else if (IMG_SavePNG(shot, path.c_str()) != 0) {
        *error = std::string("cannot write ") + path + ": " + IMG_GetError();
        saved = false;
    }
    SDL_FreeSurface(shot);
    return saved;
}
