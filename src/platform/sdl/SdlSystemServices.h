#pragma once

#include <string>

#include "platform/system/SystemServices.h"

// The desktop's clipboard, browser and screen saver through SDL. The desktop has no share sheet:
// sharing copies the text to the clipboard and reports the target "clipboard". Only web addresses
// (http and https) are opened; without a display (headless) they are logged instead of opened.
class SdlSystemServices : public SystemServices {
public:
    // The share target reported after a text was copied.
    static constexpr const char* kShareTarget = "clipboard";

    explicit SdlSystemServices(bool openBrowser) : openBrowser(openBrowser) {}

    void SetClipboardText(const std::string& text) override;
    std::string GetClipboardText() const override;
    bool OpenUrl(const std::string& url) override;
    void Share(const std::string& subject, const std::string& text,
               std::function<void(const std::string& target)> done) override;
    void SetScreenSleepTimeout(int seconds) override;

    // True for an http or https address with a host, and nothing that would break out of it.
    static bool IsWebAddress(const std::string& url);

private:
    bool openBrowser;
};
