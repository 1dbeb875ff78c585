#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/system/SystemServices.h"

// System services that touch nothing of the machine: opened addresses, shares and the
// clipboard are kept for tests to read.
class RecordingSystemServices : public SystemServices {
public:
    // One Share call.
    struct SharedText {
        std::string subject;
        std::string text;
    };

    std::string clipboard;
    std::vector<std::string> openedUrls;
    std::vector<SharedText> shared;
    // The share target reported back to the game; "" reads as cancelled.
    std::string shareTarget = "clipboard";
    // What OpenUrl answers.
    bool canOpenUrls = true;
    // The last timeout asked for; 0 until one is.
    int screenSleepTimeout = 0;

    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string GetClipboardText() const override { return clipboard; }
    bool OpenUrl(const std::string& url) override;
    void Share(const std::string& subject, const std::string& text,
               std::function<void(const std::string& target)> done) override;
    void SetScreenSleepTimeout(int seconds) override { screenSleepTimeout = seconds; }
};
