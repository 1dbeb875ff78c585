#pragma once

#include <functional>
#include <string>

// What the game asks of the device beyond drawing and sound: clipboard, browser, share sheet,
// screen-sleep timeout.
class SystemServices {
public:
    virtual ~SystemServices() = default;

    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() const = 0;
    // Opens an address in the system browser or store; false when nothing could open it.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Offers a text to share; done receives the share target the system reports ("" when cancelled).
    virtual void Share(const std::string& subject, const std::string& text,
                       std::function<void(const std::string& target)> done) = 0;
    // Seconds of inactivity before the screen may sleep; negative means never.
    virtual void SetScreenSleepTimeout(int seconds) = 0;
};
