/*
 * Checks what the protocol backend does over successive polls: telling listeners about sign-in
 * state, delivering links and push messages, sending analytics in batches and fetching
 * configuration. The tests subscribe or queue something, then step frames with Frames and time
 * with device.now, which the backend reads through its clock. Polling alone never moves that
 * clock, so frame effects and interval effects can be checked apart. Several tests first show that
 * work is held back while nobody is signed in, then sign in and check that it goes out.
 */
#include <gtest/gtest.h>

#include "platform/backend/ScriptedBackend.h"

namespace {

using nlohmann::json;

TEST(ProtocolEvents, StateListenersHearTheCurrentStateOnTheirFirstFrameAndEveryChangeAfter) {
    ScriptedBackend device;
    FakeAuthServer server;
    device.transport->server = std::ref(server);
    std::vector<std::string> heard;
    auto listener = [&] {
        auto user = device.backend->Auth().CurrentUser();
        heard.push_back(user ? user->uid : "nobody");
    };
    auto early = device.backend->Auth().OnStateChanged(listener);
    EXPECT_TRUE(heard.empty()) << "never inside the subscribing call";
    device.Finish(device.backend->Auth().SignInAnonymously());
    auto late = device.backend->Auth().OnStateChanged(listener);
    device.Frames(1);
    // The early listener hears "nobody" on the first poll and "u1" after the sign-in; the last
    // "u1" is the late listener's own first report.
    EXPECT_EQ(heard, (std::vector<std::string>{"nobody", "u1", "u1"}));
    // Ends the late subscription, so the deletion adds one entry and not two, which makes four in
    // all.
    late.Reset();
    device.Finish(device.backend->Auth().DeleteUser());
    EXPECT_EQ(heard.back(), "nobody");
    EXPECT_EQ(heard.size(), 4u);
}

TEST(ProtocolEvents, ShortLinkCodesAreRecognisedOnlyInTheirPlainForm) {
    struct Case {
        std::string url;
        std::string code;
    };
    // An empty code means that the URL is not a short link. The host and port do not matter, but
    // the URL needs its scheme and host, and nothing but the code may follow "/l/": a further path
    // or a query rules it out.
    for (const auto& c : std::vector<Case>{{"http://game.test/l/Ab-9_x", "Ab-9_x"},
                                           {"https://other.host:8443/l/abc", "abc"},
                                           {"http://game.test/l/", ""},
                                           {"http://game.test/l/a/../b", ""},
                                           {"http://game.test/l/a?x=1", ""},
                                           {"http://game.test/play?uid", ""},
                                           {"quillfern://play?uid", ""},
                                           {"/l/abc", ""}}) {
        EXPECT_EQ(ProtocolShortLinks::ShortLinkCode(c.url), c.code) << c.url;
    }
}

TEST(ProtocolEvents, ReceivedLinksWaitForAListenerAndShortLinksArriveResolved) {
    ScriptedBackend device;
    // This server asks for no token and the test never signs in: resolving a short link needs no
    // user.
    device.transport->server = [](const WireRequest& request) {
        if (request.target != "/l/Known1") return ScriptedTransport::Error(404, "not_found");
        WireResponse redirect;
        redirect.status = 302;
        redirect.headers["location"] = "http://game.test/play?referrer";
        return redirect;
    };
    device.backend->Links().ReceiveLink("quillfern://play?abc123");
    device.backend->Links().ReceiveLink("http://game.test/l/Known1");
    device.backend->Links().ReceiveLink("http://game.test/l/Unknown");
    // These frames pass with no listener, and the links must outlast them.
    device.Frames(3);
    std::vector<std::string> received;
    auto subscription = device.backend->Links().OnLinkReceived([&](const ReceivedLink& link) { received.push_back(link.url); });
    EXPECT_TRUE(received.empty());
    device.Frames(1);
    // The redirect's location replaces the short URL. The unknown code got a 404 and is dropped
    // without telling the listener.
    EXPECT_EQ(received, (std::vector<std::string>{"quillfern://play?abc123", "http://game.test/play?referrer"}));
}

// A push service with one queued message per ask, and a register call that is counted.
struct FakePush {
    int registrations = 0;
    int asks = 0;
    // The id grows with each ask, so "Ops1" and "Ops2" show which ask brought a message. It is
    // sent as a number and reaches the listener as text.
    WireResponse operator()(const WireRequest& request) {
        if (request.target == "/v1/push/register") {
            ++registrations;
            return ScriptedTransport::Answer(200, json::object());
        }
        ++asks;
        json message = {{"id", asks}, {"from", "Ops"}, {"title", "T"}, {"body", "B"}, {"sentAt", 1798027466}};
        return ScriptedTransport::Answer(200, {{"messages", {message}}});
    }
};

TEST(ProtocolEvents, PushRegistersOnceListenedToAndSignedInThenAsksEveryInterval) {
    ScriptedBackend device;
    FakeAuthServer server;
    FakePush push;
    // Requests pass from the transport through the auth server to push, so push counts only those
    // with a valid token.
    server.rest = std::ref(push);
    device.transport->server = std::ref(server);
    std::vector<std::string> tokens;
    std::vector<std::string> messages;
    auto tokenListener = device.backend->Push().OnTokenReceived([&](const std::string& token) { tokens.push_back(token); });
    auto messageListener = device.backend->Push().OnMessageReceived([&](const PushMessage& m) { messages.push_back(m.from + m.id); });
    device.Frames(3);
    EXPECT_TRUE(device.transport->sent.empty()) << "nobody is signed in yet";

    device.Finish(device.backend->Auth().SignInAnonymously());
    device.Frames(4);
    EXPECT_EQ(push.registrations, 1);
    ASSERT_EQ(tokens.size(), 1u);
    // The register answer is an empty object, so the token cannot come from the server; the device
    // makes it.
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_EQ(device.transport->sent.back().target, "/v1/push/messages?token=" + tokens[0]);
    EXPECT_EQ(messages, (std::vector<std::string>{"Ops1"}));

    device.Frames(10);
    EXPECT_EQ(push.asks, 1) << "the next ask waits for the interval";
    // Equals the pushPollSeconds that ScriptedBackend sets, so the next ask is due now; the ten
    // frames before ran at an unchanged time.
    device.now += 30;
    device.Frames(2);
    EXPECT_EQ(messages, (std::vector<std::string>{"Ops1", "Ops2"}));

    std::vector<std::string> lateTokens;
    // A listener that comes after the registration is still given the known token, and no second
    // registration is made for it.
    auto late = device.backend->Push().OnTokenReceived([&](const std::string& token) { lateTokens.push_back(token); });
    device.Frames(1);
    EXPECT_EQ(lateTokens, tokens);
    EXPECT_EQ(push.registrations, 1);
}

// An analytics intake that keeps every batch it accepts.
struct FakeIntake {
    std::vector<json> batches;
    WireResponse operator()(const WireRequest& request) {
        json events = json::parse(request.body)["events"];
        batches.push_back(events);
        return ScriptedTransport::Answer(200, {{"accepted", events.size()}});
    }
};

TEST(ProtocolEvents, AnalyticsLeaveInBatchesWhenDueAndAreDroppedOffline) {
    ScriptedBackend device;
    FakeAuthServer server;
    FakeIntake intake;
    server.rest = std::ref(intake);
    device.transport->server = std::ref(server);
    AnalyticsProvider& analytics = device.backend->Analytics();

    analytics.LogEvent({"tutorial", {{"action_name", std::string("Step3")}, {"level", std::int64_t(4)}, {"value", 2.5}}});
    analytics.LogEvent({"RateUs", {}});
    // This is past the flush interval of 10 seconds, so the missing sign-in is the only thing left
    // that holds the events back.
    device.now += 20;
    device.Frames(3);
    EXPECT_TRUE(intake.batches.empty()) << "events wait for a signed-in user";

    device.Finish(device.backend->Auth().SignInAnonymously());
    device.Frames(2);
    ASSERT_EQ(intake.batches.size(), 1u);
    json first = intake.batches[0];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["name"], "tutorial");
    // Parameters travel as a list in the order they were logged, and text, whole number and
    // fraction keep their JSON types.
    EXPECT_EQ(first[0]["params"], json::parse(R"([{"name":"action_name","value":"Step3"},{"name":"level","value":4},{"name":"value","value":2.5}])"));
    EXPECT_TRUE(first[0]["time"].is_number_integer());
    EXPECT_EQ(first[1]["name"], "RateUs");

    // The clock stands still here, so it is the number of events and not the interval that sends
    // this batch.
    for (int i = 0; i < 60; ++i) analytics.LogEvent({"ClickAnimal", {}});
    device.Frames(2);
    ASSERT_EQ(intake.batches.size(), 2u) << "a full batch leaves at once";
    EXPECT_EQ(intake.batches[1].size(), 60u);

    // Covers two ways to lose an event: "Offline" is logged without a connection, and "Queued" is
    // logged with one but falls due without it. The flag changes only what HasConnection reports
    // and the scripted server would still answer, so a batch sent by mistake would show up in the
    // intake.
    device.transport->connected = false;
    analytics.LogEvent({"Offline", {}});
    device.transport->connected = true;
    analytics.LogEvent({"Queued", {}});
    device.transport->connected = false;
    device.now += 20;
    device.Frames(2);
    device.transport->connected = true;
    device.now += 20;
    device.Frames(2);
    EXPECT_EQ(intake.batches.size(), 2u) << "nothing of the offline time is sent later";
}

TEST(ProtocolEvents, ConfigFetchedBeforeTheFirstSignInWaitsForItAndTakesEffectWhenActivated) {
    ScriptedBackend device;
    FakeAuthServer server;
    server.rest = [](const WireRequest& request) {
        EXPECT_EQ(request.target, "/v1/config");
        return ScriptedTransport::Answer(200, {{"parameters", {{"DailySpinAB", "DailySpinOn"}, {"Count", 3}}}});
    };
    device.transport->server = std::ref(server);
    auto fetch = device.backend->Config().FetchAll();
    // The fetch must stay pending through these frames instead of failing for want of a user.
    device.Frames(3);
    EXPECT_FALSE(fetch->done());

    device.Finish(device.backend->Auth().SignInAnonymously());
    device.Finish(fetch);
    ASSERT_TRUE(fetch->ok()) << fetch->error();
    EXPECT_EQ(device.backend->Config().GetString("DailySpinAB"), "") << "fetched values wait for Activate";
    EXPECT_TRUE(device.backend->Config().Activate());
    // Activate returns true only when there are newly fetched values to take over, so a second
    // call in a row returns false.
    EXPECT_FALSE(device.backend->Config().Activate());
    EXPECT_EQ(device.backend->Config().GetString("DailySpinAB"), "DailySpinOn");
    EXPECT_EQ(device.backend->Config().GetString("Count"), "") << "a parameter that is not a text is ignored";
    EXPECT_EQ(device.backend->Config().GetString("Unknown"), "");
}

}  // namespace
