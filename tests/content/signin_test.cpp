/*
 * Runs the game from its splash scene to the playing scene and checks what the start-up leaves in
 * the account, the local store, the database, the analytics events and the log. The tests fall
 * into three groups: the anonymous sign-in and its failures, the sign-in form behind the settings,
 * and the fetched configuration values. They differ mainly in the backend put under the game: an
 * in-process server on a temporary folder, a switched-off one or a fake. A test that brings its
 * own backend hands it to the harness before the splash loads and declares it before the game, so
 * that the game is destroyed first.
 */
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "online/AuthController.h"
#include "online/LoginController.h"
#include "online/RemoteConfigController.h"
#include "online/SignInPopup.h"
#include "platform/backend/OfflineTransport.h"
#include "platform/backend/TestSupport.h"
#include "platform/embedded/EmbeddedBackend.h"
#include "platform/engine/InputField.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "shell/Loading.h"

namespace {

// Seconds a start-up may take at most: the probe's limit, the sign-in's and the loading bar.
constexpr double kStartUpPatience = 20.0;
// The splash's loading bar.
constexpr double kLoadingBarSeconds = 3.0;

// A device on the server core in-process, with its sign-in stored in its folder: a second device
// on the same folder is the next run of the same install.
class Device {
public:
    // The session file lies in the same folder the server core gets, so a later Device on that
    // folder finds both the accounts and the stored sign-in. A constructor cannot use the ASSERT
    // macros, which return from the function, so a failed creation is recorded with its error text
    // instead.
    explicit Device(const TempDir& folder) {
        BackendOptions options;
        options.sessionFile = folder.File("session.json");
        std::string error;
        backend = MakeEmbeddedBackend(folder.path.string(), options, &error);
        EXPECT_TRUE(backend) << error;
    }

    // Polls the backend itself, since no game frames run while a test waits. The result is false
    // both when the request does not finish within PollUntil's patience and when it finishes with
    // an error, so value() may be read only after true.
    template <class T>
    bool Await(const PendingPtr<T>& request) {
        return PollUntil([&] { return request->done(); }, [&] { backend->Poll(); }) && request->ok();
    }

    // A database value as the signed-in player reads it; null when absent or unreadable.
    nlohmann::json Read(const std::string& path) {
        // The first value() is the answer of the request, the second the JSON inside it. A failed
        // request gives a default-built JSON, which is null, so a caller can compare the result or
        // ask is_null() without a check of its own.
        auto request = backend->Database().Get(path);
        return Await(request) ? request->value().value : nlohmann::json();
    }

    std::unique_ptr<Backend> backend;
};

// Runs the splash's start-up to the playing scene.
bool StartUp(GameHarness& game) {
    game.scenes().LoadScene("Splash");
    // False when the playing scene has not come up within the patience, so callers wrap the call
    // in ASSERT_TRUE before they look at controllers the start-up fills.
    return game.RunUntilScene("Game", kStartUpPatience);
}

// On an empty folder there is no session to restore, so the start-up has to create the account.
// The name is built from the first eight characters of the uid: "abcdef0123" would give
// "player_abcdef01".
TEST(SignIn, TheFirstStartSignsInAnonymouslyAndNamesThePlayerFromTheUid) {
    TempDir folder;
    Device device(folder);
    GameHarness game;
    game.UseBackend(*device.backend);
    ASSERT_TRUE(StartUp(game));

    AuthController& auth = AuthController::Instance();
    ASSERT_TRUE(auth.User);
    EXPECT_TRUE(auth.User->anonymous);
    // 1 marks an anonymous account in the local store. The form test below expects 0 once a named
    // account has taken its place.
    EXPECT_EQ(game.store.GetInt(LoginController::kAnonymusKey), 1);
    std::string expected = "player_" + auth.User->uid.substr(0, 8);
    EXPECT_EQ(auth.UserName(), expected);
    // A further second of frames gives the write of the name time to reach the database before the
    // record is read.
    game.Run(1.0);
    EXPECT_EQ(device.Read("users/" + auth.User->uid + "/name"), expected);
}

// The first run is played by the bare backend without a game, which leaves an account that has a
// uid but no name. The game then starts on the same folder and must keep that uid and add the
// name.
TEST(SignIn, AStoredSignInIsRestoredAndANamelessAccountIsNamedBeforeItsRecordLoads) {
    TempDir folder;
    std::string uid;
    {
        // The inner block destroys the first device before the second one opens the same folder.
        // Only the uid is carried out of it, as the value to compare with.
        Device earlier(folder);
        auto request = earlier.backend->Auth().SignInAnonymously();
        ASSERT_TRUE(earlier.Await(request));
        uid = request->value().uid;
        // The precondition of the test: had the account a name already, the checks below would not
        // show that the start-up gave it one.
        ASSERT_TRUE(request->value().displayName.empty());
    }
    Device device(folder);
    GameHarness game;
    game.UseBackend(*device.backend);
    ASSERT_TRUE(StartUp(game));
    game.Run(1.0);

    AuthController& auth = AuthController::Instance();
    ASSERT_TRUE(auth.User);
    EXPECT_EQ(auth.User->uid, uid) << "no second account was made";
    EXPECT_EQ(auth.UserName(), "player_" + uid.substr(0, 8));
    ASSERT_TRUE(device.backend->Auth().CurrentUser());
    // The name has to arrive in three places: the controller the game reads, the account held by
    // the backend, and the player's database record.
    EXPECT_EQ(device.backend->Auth().CurrentUser()->displayName, "player_" + uid.substr(0, 8));
    EXPECT_EQ(device.Read("users/" + uid + "/name"), "player_" + uid.substr(0, 8));
}

// A network whose probe is taken and never answered, as by a server that accepts the connection
// and then says nothing.
class SilentReachability : public Reachability {
public:
    // A connection is reported, so that the start-up cannot fail for want of a network and the
    // missing answer is the only cause left.
    bool HasConnection() const override { return true; }
    // The time limit passed in is ignored and the request stays pending, so the caller has to end
    // the wait itself.
    PendingPtr<ProbeAnswer> Probe(double) override {
        unanswered.push_back(MakePending<ProbeAnswer>());
        return unanswered.back();
    }

private:
    // Keeps a reference to the requests handed out, so they stay open for as long as the backend
    // lives.
    std::vector<PendingPtr<ProbeAnswer>> unanswered;
};

// Replaces only the network of the fake backend; its other services stay as the fake has them.
class SilentProbeBackend : public FakeBackend {
public:
    SilentReachability silent;
    Reachability& Network() override { return silent; }
};

// How a start-up goes wrong: the arrangement of the harness, and what the log then says.
struct FailingStart {
    const char* name;
    // The second argument is an empty slot owned by the test. A case that needs another backend
    // creates it there and hands it to the harness; a case that only changes the harness's own
    // fake leaves it null.
    std::function<void(GameHarness&, std::unique_ptr<Backend>&)> arrange;
    // A part of a log line is enough, as the text is searched for and not compared whole.
    const char* logged;
};

// A start-up may lose its probe or its sign-in, but the player must still reach the game, in
// bounded time and without an account. Each case gets a new harness and a new log, so no state or
// message carries over from the one before.
TEST(SignIn, EveryFailedStartUpStillEndsInTheGameWithNobodySignedIn) {
    const FailingStart cases[] = {
        {"backend off", [](GameHarness& game, std::unique_ptr<Backend>& other) {
             other = MakeOffBackend();
             game.UseBackend(*other);
         }, "Error While Sending: "},
        {"probe fails", [](GameHarness& game, std::unique_ptr<Backend>&) { game.backend.network.connected = false; },
         "Error While Sending: no network"},
        // The fake answers the probe and the check but has no working sign-in service.
        {"sign-in error", [](GameHarness&, std::unique_ptr<Backend>&) {}, "The anonymous sign-in failed"},
        {"probe never answers", [](GameHarness& game, std::unique_ptr<Backend>& other) {
             other = std::make_unique<SilentProbeBackend>();
             game.UseBackend(*other);
         }, "Error While Sending: timed out after 4 s"},
    };
    for (const FailingStart& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts before the harness exists, so that messages from its set-up are captured too.
        LogCapture log;
        // Declared before the game, so the game is destroyed while the backend it was given still
        // exists.
        std::unique_ptr<Backend> other;
        GameHarness game;
        c.arrange(game, other);
        // Time is read from the game's clock and not from the wall. With the 4 s that the time-out
        // message names, the bound is 4 + 3 + 0.25 = 7.25 s, well below the 20 s StartUp would
        // accept, so a second wait added to the start-up shows up here.
        double started = game.clock.UnixTime();
        ASSERT_TRUE(StartUp(game));
        // The probe's limit and the loading bar, and a few frames between the steps.
        EXPECT_LE(game.clock.UnixTime() - started, Reachability::kProbeTimeoutSeconds + kLoadingBarSeconds + 0.25);
        EXPECT_FALSE(AuthController::Instance().User);
        // Only the value 1 is ruled out, because without a sign-in the key need not have been
        // written at all.
        EXPECT_NE(game.store.GetInt(LoginController::kAnonymusKey), 1);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(game.backend.database.requests.empty()) << "no database request without an account";
    }
}

// The log lines of that level ("error", "warning", "info") that contain the text.
int Lines(const LogCapture& log, const std::string& level, const std::string& text) {
    int found = 0;
    for (const std::string& line : log.lines()) {
        // A search from the end limited to position 0 can only match at the start, so this tests
        // for the level as a prefix. An empty text is found in any line, which lets a caller count
        // all lines of a level.
        found += line.rfind(level + ": ", 0) == 0 && line.find(text) != std::string::npos ? 1 : 0;
    }
    return found;
}

// Both cases run on the same kind of backend and differ only in the harness's backendOff flag.
// What changes is therefore the tone of the log: one info line when playing offline was chosen,
// one error and one warning when a configured backend cannot be reached.
TEST(SignIn, AnOperatorsChoiceOfNoBackendIsNoErrorWhileASetOneOutOfReachIs) {
    struct Case {
        const char* name;
        bool chosenOff;
        // The counts are exact: 0 demands that the message is absent, and 1 also fails when it is
        // repeated.
        int offlineNotes;
        int dependencyErrors;
        int probeWarnings;
    };
    // The same backend that never has a network: chosen as "off", or set and out of reach.
    const Case cases[] = {
        {"no backend chosen", true, 1, 0, 0},
        {"a set backend out of reach", false, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::unique_ptr<Backend> off = MakeOffBackend();
        GameHarness game;
        game.backendOff = c.chosenOff;
        game.UseBackend(*off);
        ASSERT_TRUE(StartUp(game));
        // Two more seconds in the playing scene, so that lines logged or repeated after the
        // start-up are counted as well.
        game.Run(2.0);
        EXPECT_EQ(Lines(log, "info", "playing offline: no backend is set"), c.offlineNotes);
        EXPECT_EQ(Lines(log, "error", "Could not resolve all backend dependencies: no network"), c.dependencyErrors);
        EXPECT_EQ(Lines(log, "warning", "Error While Sending: no network"), c.probeWarnings);
        if (c.chosenOff) {
            EXPECT_EQ(Lines(log, "error", ""), 0) << "nothing of a chosen offline game is an error";
        }
    }
}

// The settings' form, opened from the settings screen.
class SignInFormTest : public ::testing::Test {
protected:
    // Leaves the test signed in anonymously in the playing scene, with a second of frames for the
    // name to be stored. A failed ASSERT here makes the framework skip the test body.
    void SetUp() override {
        device = std::make_unique<Device>(folder);
        game.UseBackend(*device->backend);
        ASSERT_TRUE(StartUp(game));
        game.Run(1.0);
    }

    // Goes the player's way through the settings screen and the sign-in popup's first button. A
    // failed ASSERT only leaves this helper, not the test that called it.
    void OpenForm() {
        ASSERT_TRUE(game.Tap("SettingsButton"));
        ASSERT_TRUE(game.Tap("SignInButton"));
        ASSERT_TRUE(game.Tap("SignInPopup/Panel/Button0"));
        ASSERT_TRUE(game.Shows("SignInForm"));
        // The focus is checked one frame after the form has opened.
        game.Frame();
        EXPECT_EQ(game.FocusedField(), game.Find("NameField").GetComponent<InputField>()) << "the name takes the typing";
    }

    void Type(const std::string& field, const std::string& text) {
        ASSERT_TRUE(game.Tap(field));
        // Replaces the whole text instead of adding to it, so a loop can fill the same open form
        // again without clearing it.
        game.Find(field).GetComponent<InputField>()->text = text;
    }

    // Sends the form and runs the frames until it has an outcome.
    void Send(const std::string& button) {
        ASSERT_TRUE(game.Tap(button));
        SignInPopup* form = game.Find("SignInForm").GetComponent<SignInPopup>();
        // Waits at most 600 frames, about 10 s at 60 a second. A form that is not busy after the
        // tap skips the loop and gets only the half second below, in which follow-up work such as
        // closing can finish.
        for (int frame = 0; frame < 600 && form->IsBusy(); ++frame) {
            game.Frame();
        }
        game.Run(0.5);
    }

    std::string FormMessage() { return game.TextOf("SignInMessage").text; }

    // Members are destroyed in reverse order: first the game, then the device with its backend,
    // then the folder holding that backend's files. Keep this order when adding members.
    TempDir folder;
    std::unique_ptr<Device> device;
    GameHarness game;
};

// Each case breaks one rule only, so the message can be tied to it: "ab" is one letter short of 3,
// "fern tree" contains a space, and "short" has 5 characters where 8 are needed. The unchanged uid
// shows that no other account took over.
TEST_F(SignInFormTest, NamesAndPasswordsTheServiceWouldRefuseAreNamedInTheFormAndNothingIsSent) {
    OpenForm();
    const struct {
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {
        {"ab", "long enough", "A name has 3 to 32 letters, digits or _ . -"},
        {"fern tree", "long enough", "A name has 3 to 32 letters, digits or _ . -"},
        {"fern", "short", "A password has 8 to 128 characters"},
    };
    std::string uid = AuthController::Instance().User->uid;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type("NameField", c.name);
        Type("PasswordField", c.password);
        Send("CreateAccountButton");
        EXPECT_EQ(FormMessage(), c.message);
        EXPECT_TRUE(game.Shows("SignInForm"));
    }
    EXPECT_EQ(AuthController::Instance().User->uid, uid);
}

// "wrong horse" has 11 characters and so passes the form's own length rule; the refusal has to
// come from the service. The account is created straight through the backend, and the uid to keep
// is noted after that.
TEST_F(SignInFormTest, AWrongPasswordIsShownInTheFormAndTheAnonymousAccountStays) {
    auto created = device->backend->GameAccounts().CreateAccount("Rowan", "correct horse");
    ASSERT_TRUE(device->Await(created));
    std::string uid = AuthController::Instance().User->uid;
    OpenForm();
    Type("NameField", "Rowan");
    Type("PasswordField", "wrong horse");
    Send("SignInSendButton");

    EXPECT_EQ(FormMessage(), "Wrong account name or password");
    EXPECT_TRUE(game.Shows("SignInForm"));
    EXPECT_EQ(AuthController::Instance().User->uid, uid);
    EXPECT_EQ(game.store.GetInt(LoginController::kAnonymusKey), 1);
    EXPECT_TRUE(game.Shows("SignInButton"));
}

// "s3cret pass" has 11 characters, the space included, so 11 dots are expected. Only the drawn
// text is masked, while the field's own text keeps what was typed until the form closes.
TEST_F(SignInFormTest, ThePasswordIsDrawnMaskedAndForgottenWhenTheFormCloses) {
    const struct {
        const char* how;
        // A function returning nothing, because the ASSERT macros inside the lambdas need a plain
        // return. A failure there ends the lambda and not the loop.
        std::function<void(GameHarness&)> close;
    } closings[] = {
        {"close button", [](GameHarness& g) { ASSERT_TRUE(g.Tap("SignInForm/Panel/CloseButton")); }},
        {"dim", [](GameHarness& g) { ASSERT_TRUE(g.TapAt({30.0f, 30.0f}) != nullptr); }},
        {"Back", [](GameHarness& g) { ASSERT_TRUE(g.Back()); }},
    };
    for (const auto& c : closings) {
        SCOPED_TRACE(c.how);
        OpenForm();
        Type("PasswordField", "s3cret pass");
        // Fetched while the form is open and read again after it has closed, so the field has to
        // survive the closing.
        InputField* password = game.Find("PasswordField").GetComponent<InputField>();
        EXPECT_EQ(password->shownText(), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
        c.close(game);
        EXPECT_FALSE(game.Shows("SignInForm"));
        EXPECT_TRUE(password->text.empty());
        // The settings screen is still open below; close it for the next round.
        if (game.Shows("SettingsPopup")) {
            ASSERT_TRUE(game.Tap("SettingsPopup/Panel/CloseButton"));
        }
    }
}

TEST_F(SignInFormTest, ReplacingTheAnonymousAccountTakesItsWholeTreesOutOfTheWorldTotalOnce) {
    AuthController& auth = AuthController::Instance();
    std::string anonymousUid = auth.User->uid;
    // What the anonymous player grew: 4.6 trees in its record, its 4 whole ones in the world total.
    game.store.SetFloat("TreeCount", 4.6f);
    ASSERT_TRUE(device->Await(device->backend->Database().Set("users/" + anonymousUid + "/totaltrees", 4.6f)));
    ASSERT_TRUE(device->Await(device->backend->Database().Increment("Trees/treecount", 4)));
    // Read after the increment, so it already contains the 4 trees the switch has to remove.
    std::int64_t before = device->Read("Trees/treecount").get<std::int64_t>();

    OpenForm();
    Type("NameField", "Hazel");
    Type("PasswordField", "a long password");
    Send("CreateAccountButton");

    ASSERT_TRUE(auth.User);
    EXPECT_NE(auth.User->uid, anonymousUid);
    EXPECT_FALSE(auth.User->anonymous);
    EXPECT_EQ(game.store.GetInt(LoginController::kAnonymusKey), 0);
    EXPECT_FALSE(game.Shows("SignInForm"));
    EXPECT_FALSE(game.Shows("SignInButton")) << "a signed-in player is not offered the sign-in again";
    EXPECT_TRUE(device->Read("users/" + anonymousUid).is_null()) << "the anonymous record is gone";
    // Gives the change of the world total time to arrive, and a repeated deduction time to show.
    game.Run(2.0);
    EXPECT_EQ(device->Read("Trees/treecount").get<std::int64_t>(), before - 4);

    // A second sign-in while the account is in use changes nothing.
    std::string uid = auth.User->uid;
    // Called on the controller directly, since the button is no longer offered to a signed-in
    // player. Another deduction would push the total below before - 4.
    LoginController::Instance().SignIn({"Hazel", "a long password", false});
    game.Run(2.0);
    EXPECT_EQ(auth.User->uid, uid);
    EXPECT_EQ(device->Read("Trees/treecount").get<std::int64_t>(), before - 4);
}

// Parameters the service holds, fetched and activated as the service does; a test sets them.
class ScriptedConfig : public RemoteConfig {
public:
    // A value passes through three maps: Poll copies server to fetched, Activate copies fetched to
    // active, and GetString looks in active only. A change made here is therefore invisible to the
    // game until a fetch was answered and activated.
    std::map<std::string, std::string> server;
    // Looked at when the request is answered, not when it is made. A failure leaves the earlier
    // fetched values as they were.
    bool fail = false;
    int fetches = 0;

    PendingPtr<void> FetchAll() override {
        // Counts the requests made, whatever their outcome.
        ++fetches;
        auto pending = MakePending<void>();
        queued.push_back(pending);
        return pending;
    }
    bool Activate() override {
        // Replaces the whole map, so a parameter missing from the last fetch is gone from the
        // active ones too.
        active = fetched;
        return true;
    }
    std::string GetString(const std::string& key) const override {
        auto found = active.find(key);
        // A missing parameter and an empty one look the same to the caller.
        return found == active.end() ? "" : found->second;
    }
    void Poll() {
        for (auto& pending : queued) {
            if (fail) {
                pending->Reject("no network");
            } else {
                // Copied before the request resolves, so that whoever reacts to the answer by
                // activating gets the new values.
                fetched = server;
                pending->Resolve();
            }
        }
        queued.clear();
    }

private:
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    std::vector<PendingPtr<void>> queued;
};

class ConfigBackend : public FakeBackend {
public:
    ScriptedConfig config;
    RemoteConfig& Config() override { return config; }
    void Poll() override {
        // The scripted config is unknown to the fake, so its queue has to be polled here or a
        // fetch would stay pending.
        FakeBackend::Poll();
        config.Poll();
    }
};

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override { game.UseBackend(backend); }

    // Picks out the six variant events in the order they were sent and drops the other analytics.
    // Duplicates are kept, so comparing the list also catches an event reported twice.
    std::vector<std::string> Reported() {
        std::vector<std::string> names;
        for (const AnalyticsEvent& event : game.analytics.events) {
            for (const char* variant : {"Exp_Crystals_Fairy", "Exp_Fruits_Fairy", "Test_Icon_SustainableGoals",
                                        "Test_Icon_Onetreeplanted", "Test_FreeSpin_on", "Test_FreeSpin_off"}) {
                if (event.name == variant) {
                    names.push_back(event.name);
                }
            }
        }
        return names;
    }

    ConfigBackend backend;
    GameHarness game;
};

// The first run fetches and stores the values, the second fails to fetch and has to live on the
// stored ones. Parameter names and getters differ: "TrustIcon" is read back through LOGO(), for
// instance, and its value "Partner" is reported as "Test_Icon_Onetreeplanted".
TEST_F(RemoteConfigTest, AFetchKeepsEveryTextItGotReportsTheVariantsAndRulesTheNextRunOffline) {
    backend.config.server = {{"SharePush", "Plant with me"},  {"FairyButton", "Crystals"},
                             {"TapAnimationFairy", "off"},     {"TrustIcon", "Partner"},
                             {"FreeSpinMessageBody", "Spin!"}, {"FreeSpinMessageTitle", "Today"},
                             {"DailySpinAB", "DailySpinOn"},   {"BranchMilestone", "{\"1\":0.5}"}};
    ASSERT_TRUE(StartUp(game));

    // Built on the local store alone, so these checks prove that the values were saved and not
    // merely activated.
    RemoteConfigValues values(&game.store);
    EXPECT_EQ(values.sharePopupMessage(), "Plant with me");
    EXPECT_EQ(values.fairyButton(), "Crystals");
    EXPECT_EQ(values.TAP_ANIMATION_STATUS(), "off");
    EXPECT_EQ(values.LOGO(), "Partner");
    EXPECT_EQ(values.NOTIFICATION_MESSAGE(), "Spin!");
    EXPECT_EQ(values.NOTIFICATION_TITLE(), "Today");
    EXPECT_TRUE(values.AllowFreeSpin());
    EXPECT_EQ(RemoteConfigController::Instance().branchMilestoneData, "{\"1\":0.5}");
    EXPECT_FALSE(game.store.HasKey("BranchMilestone")) << "the milestone table is kept for this run only";
    EXPECT_EQ(Reported(), (std::vector<std::string>{"Exp_Crystals_Fairy", "Test_Icon_Onetreeplanted",
                                                    "Test_FreeSpin_on"}));
    EXPECT_EQ(backend.config.fetches, 1);

    // The next run fetches nothing, and the stored values stay in force.
    backend.config.fail = true;
    // Clears the first run's events, so that an empty list below speaks for the second run only.
    game.analytics.events.clear();
    game.Restart();
    ASSERT_TRUE(StartUp(game));
    EXPECT_TRUE(RemoteConfigValues(&game.store).AllowFreeSpin());
    EXPECT_EQ(RemoteConfigValues(&game.store).fairyButton(), "Crystals");
    EXPECT_TRUE(RemoteConfigController::Instance().branchMilestoneData.empty());
    EXPECT_TRUE(Reported().empty()) << "a failed fetch reports nothing";
}

// Shows three outcomes. The empty "TrustIcon" leaves the stored "Partner", and the absent fairy
// parameter leaves the default "Fruits". The non-empty "dailyspinON" does replace the stored
// "DailySpinOn", but no longer matches it exactly, so the spin is off.
TEST_F(RemoteConfigTest, EmptyOrMissingTextsKeepTheStoredChoiceAndTheEventsFollowIt) {
    game.store.SetString("LOGO", "Partner");
    game.store.SetString("DAILY_SPIN_AB", "DailySpinOn");
    backend.config.server = {{"TrustIcon", ""}, {"DailySpinAB", "dailyspinON"}};
    ASSERT_TRUE(StartUp(game));

    RemoteConfigValues values(&game.store);
    EXPECT_EQ(values.LOGO(), "Partner");
    EXPECT_FALSE(values.AllowFreeSpin()) << "a value differing only in letter case does not offer the spin";
    EXPECT_EQ(values.fairyButton(), "Fruits");
    EXPECT_EQ(Reported(), (std::vector<std::string>{"Exp_Fruits_Fairy", "Test_Icon_Onetreeplanted",
                                                    "Test_FreeSpin_off"}));
}

TEST_F(RemoteConfigTest, TheSplashShowsTheTrustLogoOfTheChoiceInForce) {
    const struct {
        // Null means that the key is left unset. The cases share one store, so this one has to
        // come first.
        const char* stored;
        bool first;
    } cases[] = {{nullptr, true}, {"SustainableGoals", true}, {"Partner", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "never fetched");
        if (c.stored != nullptr) {
            game.store.SetString("LOGO", c.stored);
        }
        game.Restart();
        game.scenes().LoadScene("Splash");
        game.Frame();
        game.Frame();
        // Both logos are checked, so a splash showing the two together, or neither, fails.
        EXPECT_EQ(game.Shows("LogoA"), c.first);
        EXPECT_EQ(game.Shows("LogoB"), !c.first);
    }
}

}  // namespace
