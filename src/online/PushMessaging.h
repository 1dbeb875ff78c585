#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/backend/BackendSubscription.h"
#include "platform/engine/Singleton.h"

class Backend;
struct PushMessage;

// Listens to the backend's push messages while the game runs: it logs who sent each message and
// shows it on the playing scene's warning line.
class PushMessaging : public Singleton<PushMessaging> {
public:
    // A shown message is cut to this many bytes, within the warning line's three lines.
    static constexpr std::size_t kMaxShown = 120;

    // Wired by the scene builder; without a backend nothing arrives.
    Backend* backend = nullptr;

    void Awake() override;
    void Start() override;

    // Subscribes to the backend's token and messages; a later call replaces the subscriptions.
    void EnableMesseging();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);

    // A text from the server made fit for a label and a log line: no control characters, no
    // rich-text tags, at most limit bytes, never a broken character.
    static std::string Shown(std::string_view text, std::size_t limit);

private:
    bool kept = false;
    BackendSubscription tokenSubscription;
    BackendSubscription messageSubscription;
};
