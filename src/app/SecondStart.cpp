/*
 * Passes a link between two processes that share a data folder. The newcomer sends it through the
 * folder's lock and turns the outcome into an exit code; the running game, from its frame hook,
 * takes what arrived, raises its window and gives the link to the backend.
 */
#include "app/SecondStart.h"

#include <cstdio>

#include <SDL.h>

#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/store/DataDirectoryLock.h"

int SecondStart::HandOver(const std::filesystem::path& dataDir, const std::string& link) {
    pid_t holder = DataDirectoryLock::Holder(dataDir);
    std::string running = "Quillfern is already running on " + dataDir.string() +
                          (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
    std::string error;
    if (!DataDirectoryLock::HandOver(dataDir, link, &error)) {
        std::string message = running + " and did not take this start's link: " + error;
        Log::Get().error("{0}", message);
        std::fprintf(stderr, "quillfern: %s\n", message.c_str());
        return 1;
    }
    std::string handed = link.empty() ? "it was asked to come to the front" : "the link " + link + " was handed to it";
    std::printf("quillfern: %s; %s\n", running.c_str(), handed.c_str());
    return 0;
}

void SecondStart::TakeLink(const std::string& link, Backend& backend, SdlVideo& video) {
    SDL_Window* window = video.window();
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
        SDL_RestoreWindow(window);
    }
    SDL_RaiseWindow(window);
    if (link.empty()) {
        Log::Get().info("A second start asked this game to come to the front");
        return;
    }
    for (char c : link) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, count as
        // below 0x20 and get a link with UTF-8 text beyond ASCII refused. The window has been
        // raised by now, so a refused link still brings the game forward.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            Log::Get().warn("Ignoring a link from a second start: it holds control characters");
            return;
        }
    }
    Log::Get().info("Link from a second start: {0}", link);
    backend.Links().ReceiveLink(link);
}
