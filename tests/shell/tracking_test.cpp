/*
 * Checks the analytics events sent by Tracking, using a recording provider in place of a real one.
 * Launch() starts a scene manager with a splash scene that holds a wired Tracking; the tests then
 * call its operations or change scenes and look at what was recorded. The launch itself already
 * sends one screen_view event, so tests either clear the recorder first or count that event in.
 * Tracking::Instance() can be used only after Launch().
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/analytics/RecordingAnalyticsProvider.h"
#include "platform/engine/SceneManager.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "shell/Tracking.h"
#include "shell/TrackInforScreenEvent.h"

namespace {

using Value = std::variant<std::string, std::int64_t, double>;

// An event as a test writes it: the name and each parameter's name and value, in order.
struct Expected {
    std::string name;
    // A vector of pairs rather than a map, because the order of the parameters is checked as well.
    std::vector<std::pair<std::string, Value>> parameters;
};

void ExpectEvent(const AnalyticsEvent& event, const Expected& expected) {
    EXPECT_EQ(event.name, expected.name);
    // Stops this helper on a different count, so the loop below cannot index past the recorded
    // parameters.
    ASSERT_EQ(event.parameters.size(), expected.parameters.size()) << event.name;
    for (std::size_t i = 0; i < expected.parameters.size(); ++i) {
        EXPECT_EQ(event.parameters[i].name, expected.parameters[i].first) << event.name << " parameter " << i;
        EXPECT_EQ(event.parameters[i].value, expected.parameters[i].second) << event.name << " parameter " << i;
    }
}

// A scene that holds one wired Tracking, driven by a scene manager so that it can change scenes.
class TrackingTest : public testing::Test {
protected:
    // Calling it again replaces the scene manager, which stands for a new start of the app.
    // Passing the same store keeps what the previous launch saved, and passing another recorder
    // separates the events of the two launches.
    void Launch(MemoryPreferenceStore& launchStore, RecordingAnalyticsProvider& recorder) {
        scenes = std::make_unique<SceneManager>();
        scenes->Register("Splash", [&](Scene& scene) {
            Tracking* tracking = scene.CreateNode("Tracking")->AddComponent<Tracking>();
            tracking->analytics = &recorder;
            tracking->store = &launchStore;
        });
        scenes->LoadScene("Splash");
        // After these two frames the splash event has been sent and the instance is available to
        // the tests.
        scenes->Frame(1.0 / 60);
        scenes->Frame(1.0 / 60);
    }

    MemoryPreferenceStore store;
    RecordingAnalyticsProvider analytics;
    // Declared last, so it is destroyed before the store and the recorder that the fixture's
    // Tracking points to.
    std::unique_ptr<SceneManager> scenes;
};

// Each row holds a call and the one event it must produce. InteractionEvent with three arguments
// uses the second as the parameter's name, while the form with two files its argument under
// screen_name. FairyMagicActivate is sent by two operations with different parameters. Amounts
// keep the type they are given: spending passes the text "25", earning the number 0.5. The last
// row goes through a separate component, whose event must arrive at the same recorder.
TEST_F(TrackingTest, EachOperationSendsOneEventWithItsParametersInOrder) {
    Launch(store, analytics);
    Tracking& tracking = Tracking::Instance();
    struct Case {
        std::function<void()> call;
        Expected event;
    } cases[] = {
        {[&] { tracking.ScreenVisit("MainScreen", "Activity"); },
         {"screen_view", {{"screen_name", "MainScreen"}, {"screen_class", "Activity"}}}},
        {[&] { tracking.ClickItemEvent("ConfirmCrystals", "Yes"); }, {"ConfirmCrystals", {{"item_name", "Yes"}}}},
        {[&] { tracking.ClickItemWithScreenNameEvent("FairyMagicActivate", "ActivateAll", "FairyBoost"); },
         {"FairyMagicActivate", {{"item_name", "ActivateAll"}, {"screen_name", "FairyBoost"}}}},
        {[&] { tracking.InteractionEvent("StickyHeaderClick", "FruitsCounter", "1.5K"); },
         {"StickyHeaderClick", {{"FruitsCounter", "1.5K"}}}},
        {[&] { tracking.InteractionEvent("ClosePopup", "SharePopup"); },
         {"ClosePopup", {{"screen_name", "SharePopup"}}}},
        {[&] { tracking.ShareGameEvent("ShareTreeScreen", "uid-7", "link"); },
         {"share", {{"content_type", "ShareTreeScreen"}, {"item_id", "uid-7"}, {"method", "link"}}}},
        {[&] { tracking.AnimalInteraction("ClickWeasel", "notActive"); },
         {"ClickAnimal", {{"Animal", "ClickWeasel"}, {"AnimalState", "notActive"}}}},
        {[&] { tracking.FairyEvent("Ready"); }, {"ClickFairy", {{"FairyStateOnClick", "Ready"}}}},
        {[&] { tracking.AssignAnAssignFairy("FairyAssign", "Location", "Kitchen", "Senior fairy"); },
         {"FairyAssign", {{"Location", "Kitchen"}, {"item_name", "Senior fairy"}}}},
        {[&] { tracking.FairySkillButtonEvent("WalkingSpeed", "x2", "5", "Master fairy", "Boosting", "MainScreen"); },
         {"FairyMagicActivate",
          {{"WalkingSpeed", "x2"}, {"DurationMin", "5"}, {"FairyName", "Master fairy"},
           {"FairyStateOnClick", "Boosting"}, {"screen_name", "MainScreen"}}}},
        {[&] { tracking.CurrencySpendEvent("wake_sloth", "crystal", "25"); },
         {"spend_virtual_currency", {{"item_name", "wake_sloth"}, {"virtual_currency_name", "crystal"}, {"value", "25"}}}},
        {[&] { tracking.CurrencyEarnEvent("Tree_Coins", 0.5); },
         {"earn_virtual_currency", {{"virtual_currency_name", "Tree_Coins"}, {"value", 0.5}}}},
        {[&] { tracking.LevelUp(12); }, {"level_up", {{"level", std::int64_t{12}}}}},
        {[&] { tracking.SimpleEvent("RateUs"); }, {"RateUs", {}}},
        {[&] { tracking.Tutorial_Done("Step3"); },
         {"tutorial", {{"action_name", "Step3"}, {"action_type", "user"}, {"value", "completed"}}}},
        {[&] { tracking.Ads_Impress("reward", "GetFreeHoneyCrystal"); },
         {"ads_impress",
          {{"action_name", "reward"}, {"action_type", "game"}, {"value", ""},
           {"status_game_Ad_position", "GetFreeHoneyCrystal"}}}},
        {[&] { scenes->activeScene()->CreateNode("Info")->AddComponent<TrackInforScreenEvent>()->TrackInfoPathEvent("Settings"); },
         {"ClickInfo", {{"screen_name", "Settings"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.name);
        // Removes the splash event before the first case and the previous event before the others,
        // so the count of one below belongs to this call alone.
        analytics.events.clear();
        c.call();
        ASSERT_EQ(analytics.events.size(), 1u);
        ExpectEvent(analytics.events[0], c.event);
    }
}

TEST_F(TrackingTest, FirstLaunchMarksTheFirstSessionLaterLaunchesKeepItAndEachReportsTheSplash) {
    const Expected splash{"screen_view", {{"screen_name", "BlackSplash"}, {"screen_class", "Splash"}}};

    Launch(store, analytics);
    // The fallback of -1 tells a missing key from a stored value.
    EXPECT_EQ(store.GetInt("first_session", -1), 1);
    ASSERT_EQ(analytics.events.size(), 1u);
    ExpectEvent(analytics.events[0], splash);

    // A value that a launch would not write by itself: if the second launch marked the session
    // again, it would read 1 instead of 5.
    store.SetInt("first_session", 5);
    RecordingAnalyticsProvider secondLaunch;
    Launch(store, secondLaunch);
    EXPECT_EQ(store.GetInt("first_session", -1), 5);
    ASSERT_EQ(secondLaunch.events.size(), 1u);
    ExpectEvent(secondLaunch.events[0], splash);
}

TEST_F(TrackingTest, FirstInstanceOutlivesSceneChangesAndALaterCopyRemovesItselfSilently) {
    RecordingAnalyticsProvider copyAnalytics;
    MemoryPreferenceStore copyStore;
    Launch(store, analytics);
    // The copy gets its own recorder and store, so whatever it sent or saved would show there and
    // not be mixed up with the first instance's.
    scenes->Register("Game", [&](Scene& scene) {
        Tracking* copy = scene.CreateNode("Tracking copy")->AddComponent<Tracking>();
        copy->analytics = &copyAnalytics;
        copy->store = &copyStore;
    });
    // Taken before the scene change, so that the later comparisons prove it is the same object and
    // not a new one in its place.
    Tracking* first = &Tracking::Instance();

    scenes->LoadScene("Game");
    // Several frames, so that the scene can change and the copy has time to remove itself.
    for (int frame = 0; frame < 3; ++frame) {
        scenes->Frame(1.0 / 60);
    }

    EXPECT_EQ(scenes->activeScene()->name(), "Game");
    // The search covers the new scene and finds just the first instance: it has come along, and
    // the copy is gone.
    EXPECT_EQ(scenes->activeScene()->FindObjectsOfType<Tracking>(), std::vector<Tracking*>{first});
    EXPECT_EQ(&Tracking::Instance(), first);
    EXPECT_TRUE(copyAnalytics.events.empty());
    // The copy withdrew before doing the work of a launch, so it neither reported a splash nor
    // marked a first session.
    EXPECT_FALSE(copyStore.HasKey("first_session"));

    Tracking::Instance().SimpleEvent("Live_App");
    // The splash event from the launch and the one just sent. A third would mean that the scene
    // change had reported the splash again.
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[1].name, "Live_App");
}

}  // namespace
