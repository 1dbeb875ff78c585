/*
 * Turns backend push callbacks into log lines and a warning on the screen. Awake settles whether
 * this instance is the one that stays, and Start subscribes only then, so a duplicate does not
 * show each message twice. The sender, title and body of a message pass through Shown before they
 * reach the log or the label; of a token only the length is logged.
 */
#include "online/PushMessaging.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "shell/Notification.h"

namespace {

// The tags labels read; a message shows them as plain text instead of styling with them.
bool StartsTag(std::string_view text, std::size_t at, std::size_t* length) {
    constexpr std::array<std::string_view, 4> kTags{"<b>", "</b>", "</color>", "<color="};
    for (std::string_view tag : kTags) {
        // A tag longer than the rest of the text is skipped, so the comparison never reads past
        // the end.
        if (text.size() - at < tag.size()) {
            continue;
        }
        bool same = std::equal(tag.begin(), tag.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                               [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                           std::tolower(static_cast<unsigned char>(b)); });
        if (same) {
            // The length runs to the next '>' or, without one, to the end of the text:
            // "<color=red>Hi" gives 11.
            std::size_t close = text.find('>', at);
            *length = (close == std::string_view::npos ? text.size() : close + 1) - at;
            return true;
        }
    }
    return false;
}

}  // namespace

void PushMessaging::Awake() { kept = KeepFirstInstance(); }

void PushMessaging::Start() {
    if (kept) {
        EnableMesseging();
    }
}

void PushMessaging::EnableMesseging() {
    if (backend == nullptr) {
        return;
    }
    tokenSubscription = backend->Push().OnTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
    messageSubscription =
        backend->Push().OnMessageReceived([this](const PushMessage& message) { OnMessageReceived(message); });
}

void PushMessaging::OnTokenReceived(const std::string& token) {
    // The token stands for this device at the server: it stays out of the log.
    Log::Get().info("A push registration token was received ({0} characters)", token.size());
}

void PushMessaging::OnMessageReceived(const PushMessage& message) {
    Log::Get().info("Received a new message from: {0}", Shown(message.from, kMaxShown));
    std::string title = Shown(message.title, kMaxShown);
    std::string body = Shown(message.body, kMaxShown);
    std::string shown = title.empty() || body.empty() ? title + body : title + ": " + body;
    Notification* line = Notification::TryInstance();
    if (!shown.empty() && line != nullptr) {
        // Two parts of up to 120 bytes and the separator can reach 242, so the joined line is cut
        // once more.
        line->Warning(Shown(shown, kMaxShown));
    }
}

std::string PushMessaging::Shown(std::string_view text, std::size_t limit) {
    std::string clean;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t tag = 0;
        if (StartsTag(text, i, &tag)) {
            i += tag;
            continue;
        }
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // A control byte becomes a space rather than vanishing, so words on two lines stay apart.
        clean += byte < 0x20u || byte == 0x7Fu ? ' ' : text[i];
        ++i;
    }
    if (clean.size() > limit) {
        std::size_t end = limit;
        // Steps back while the first byte to be dropped continues a UTF-8 character. With a limit
        // of 120 and a three-byte character at 119 to 121, end moves to 119 and the whole
        // character goes.
        while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0u) == 0x80u) {
            --end;
        }
        clean.resize(end);
    }
    return clean;
}
