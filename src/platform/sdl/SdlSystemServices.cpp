/*
 * Passes the game's requests for clipboard, browser, sharing and sleep to SDL. Failures of SDL's
 * clipboard and browser calls are logged as warnings. OpenUrl hands on an address only after
 * IsWebAddress accepts it, and Share is built on SetClipboardText.
 */
#include "platform/sdl/SdlSystemServices.h"

#include <algorithm>
#include <cctype>

#include <SDL.h>

#include "platform/engine/Log.h"

void SdlSystemServices::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Get().warn("The clipboard could not be set: {0}", SDL_GetError());
    }
}

std::string SdlSystemServices::GetClipboardText() const {
    char* text = SDL_GetClipboardText();
    std::string copy = text != nullptr ? text : "";
    // SDL allocated this text and the caller must free it, which is why it is copied first.
    SDL_free(text);
    return copy;
}

bool SdlSystemServices::IsWebAddress(const std::string& url) {
    // The lowercase copy serves only to match the scheme in any letter case; its length is
    // unchanged, so hostStart is valid in url too.
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t hostStart = 0;
    if (lower.starts_with("https://")) {
        hostStart = 8;
    } else if (lower.starts_with("http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    // Rejects a bare scheme and one followed directly by a third slash, as neither names a host.
    if (hostStart >= url.size() || url[hostStart] == '/') {
        return false;
    }
    // Control characters and spaces could end the address early in a shell or a desktop launcher.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

bool SdlSystemServices::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Get().warn("Refused to open \"{0}\": only http and https addresses are opened", url);
        return false;
    }
    if (!openBrowser) {
        Log::Get().info("Would open {0} (no display)", url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Get().warn("Could not open {0}: {1}", url, SDL_GetError());
        return false;
    }
    return true;
}

void SdlSystemServices::Share(const std::string& subject, const std::string& text,
                              std::function<void(const std::string& target)> done) {
    SetClipboardText(text);
    Log::Get().info("Shared \"{0}\" by copying it to the clipboard", subject);
    if (done) {
        // Runs before Share returns, so the caller must be ready for the callback during the call.
        done(kShareTarget);
    }
}

// Only the sign of seconds matters: -1 holds sleep off, while 0 and 30 both allow it.
void SdlSystemServices::SetScreenSleepTimeout(int seconds) {
    // The desktop decides how long it waits; the game can only allow sleep or hold it off.
    if (seconds < 0) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}
