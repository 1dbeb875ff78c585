/*
 * Checks how tree counts, names and referral rewards travel between the device's preference store
 * and the cloud database, also when the network fails. The Cloud fixture starts the game on a fake
 * backend, signs a user in and runs DatabaseController tasks while frames pass. Writes go through
 * a CloudWriteQueue kept in the store, so they outlast a refusal, a lost answer or a restart and
 * are sent again later. The CloudQueue tests use that queue alone on a memory store, and the last
 * test runs the game against an embedded server core shared by several devices.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "hub/GameManager.h"
#include "online/AuthController.h"
#include "online/CloudWriteQueue.h"
#include "online/DatabaseController.h"
#include "platform/backend/TestSupport.h"
#include "platform/embedded/EmbeddedBackend.h"
#include "world/TreeController.h"

namespace {

using nlohmann::json;

constexpr const char* kUid = "Qm7xK2pLr9TzW4vNa1";
// These three are keys in the device's preference store. The cloud keeps its counts under other
// names, "totaltrees" in the user's record and "Trees/treecount" for the world.
constexpr const char* kTreeCount = "TreeCount";
constexpr const char* kProgress = "progress";
constexpr const char* kWorldTotal = "totalTreeCount";

// Without a child this is the path of the whole record; with "Boost" it is that field beneath it.
std::string Record(const std::string& child = "") {
    return std::string("users/") + kUid + (child.empty() ? "" : "/" + child);
}

// The playing scene on the fake backend, with kUid signed in and the database bound.
class Cloud : public testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start() {
        game.StartGame();
        SignIn();
    }
    void SignIn() {
        // Sets the user directly instead of going through a sign-in, and the controller picks it
        // up in the frames that follow.
        AuthController::Instance().User = BackendUser{kUid, "", true};
        // A start without the network asks the backend again only after a while.
        int patience = static_cast<int>((DatabaseController::kResendSeconds + 1.0) / GameHarness::kFrame);
        // Stops at the first ready frame, so the long limit costs nothing on a normal start.
        for (int frame = 0; frame < patience && !cloud().IsReady(); ++frame) game.Frame();
        ASSERT_TRUE(cloud().IsReady());
    }
    DatabaseController& cloud() { return DatabaseController::Instance(); }
    // Runs a task of the controller to its end (or for at most `seconds`).
    void Run(Task task, double seconds = 2.0) {
        // The task belongs to the controller and advances as the game runs. The full time passes
        // even when the task ends early, and the rest of the game goes on during it.
        cloud().StartTask(std::move(task));
        game.Run(seconds);
    }
    json Stored(const std::string& path) { return game.backend.database.Value(path); }
    // The "{}" default keeps the parse from throwing when no queue has been stored yet.
    json QueueInStore() { return json::parse(game.store.GetString(CloudWriteQueue::kStoreKey, "{}")); }

    GameHarness game;
};

TEST_F(Cloud, SigningInAdoptsTheCloudCountOrMakesTheRecordFromTheDevice) {
    struct Case {
        const char* what;
        json record;            // null: a new player
        float device;
        json expectedRecord;
        float expectedTrees;
        float expectedProgress;
    };
    // A record without a name gets one built from the first eight characters of the user id.
    std::string generated = "player_" + std::string(kUid).substr(0, 8);
    // A count in the cloud wins over the device: 5.25 replaces 8.0, and progress becomes its
    // fraction, 0.25. A new player's record gets whole trees only, 2.0 from 2.7, while the device
    // keeps 2.7. A record with a name but no count changes neither side. One with a count but no
    // name keeps the count and gains the missing name and Boost.
    const Case cases[] = {
        {"a new player", nullptr, 2.7f, {{"name", generated}, {"totaltrees", 2.0}, {"Boost", 0}}, 2.7f, 0.7f},
        {"a returning player", {{"name", "Ann"}, {"totaltrees", 5.25}, {"Boost", 0}}, 8.0f,
         {{"name", "Ann"}, {"totaltrees", 5.25}, {"Boost", 0}}, 5.25f, 0.25f},
        {"a record without a count", {{"name", "Ann"}, {"Boost", 1}}, 3.5f, {{"name", "Ann"}, {"Boost", 1}}, 3.5f, 0.0f},
        {"a record only queued writes made", {{"totaltrees", 4.5}}, 4.5f,
         {{"name", generated}, {"totaltrees", 4.5}, {"Boost", 0}}, 4.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // Clears what the case before left behind, so a null record really means that the user has
        // none.
        game.backend.database.root = json::object();
        if (!c.record.is_null()) game.backend.database.Write(Record(), c.record);
        game.store.SetFloat(kTreeCount, c.device);
        // Starts from zero so that a written fraction shows. In the case without a count it stays
        // 0.0, although the device's 3.5 would give 0.5.
        game.store.SetFloat(kProgress, 0.0f);
        Run(cloud().LoadUserData());
        // Compared as text because json equality treats 2 and 2.0 as the same number, while dump
        // keeps them apart.
        EXPECT_EQ(Stored(Record()).dump(), c.expectedRecord.dump()) << c.what;
        EXPECT_FLOAT_EQ(game.store.GetFloat(kTreeCount), c.expectedTrees) << c.what;
        EXPECT_NEAR(game.store.GetFloat(kProgress), c.expectedProgress, 1e-5) << c.what;
    }
}

TEST_F(Cloud, TheDeviceCountIsKeptWhileItsWritesCannotBeSent) {
    game.backend.database.Write(Record(), {{"name", "Ann"}, {"totaltrees", 5.25}, {"Boost", 0}});
    // A limit that waiting lifts: the write stays queued.
    game.backend.database.refuse = [](const std::string& method, const std::string&) {
        // An empty answer lets a request through, so reads still work while each SET is held back.
        return method == "SET" ? "rate_limited: totaltrees may rise by 0.00 trees now" : "";
    };
    game.store.SetFloat(kTreeCount, 8.0f);
    Run(cloud().SetTreeCount(8.0f, kUid));
    ASSERT_EQ(cloud().Queue().size(), 1u);

    // Without the waiting write this load would bring the device down to the cloud's 5.25, as it
    // does for a returning player.
    Run(cloud().LoadUserData());
    EXPECT_FLOAT_EQ(game.store.GetFloat(kTreeCount), 8.0f) << "the cloud's older count does not replace it";

    game.backend.database.refuse = nullptr;
    // Nothing asks for the write here: the controller sends the queue again by itself once the
    // resend time has passed.
    game.Run(DatabaseController::kResendSeconds + 1.0);
    EXPECT_TRUE(cloud().Queue().empty());
    EXPECT_EQ(Stored(Record("totaltrees")), 8.0);
}

TEST_F(Cloud, ReferralRewardsAreClaimedOnceAndCreditedOnlyToAnExistingReferrer) {
    game.backend.database.Write(Record(), {{"name", "Ann"}, {"totaltrees", 1.0}, {"Boost", 2}});
    game.backend.database.Write("users/sharer", {{"name", "Sam"}, {"totaltrees", 3.0}, {"Boost", 4}});
    int calls = 0;
    // The tally may not start at zero, so the test checks its growth. The callback runs once per
    // reward, twice for a Boost of 2, and the claim sets Boost back to 0 so that a second check
    // finds nothing.
    int tally = GameManager::Instance().TotalReferal();
    Run(cloud().CheckForBoostReward([&] { ++calls; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(GameManager::Instance().TotalReferal(), tally + 2);
    EXPECT_EQ(Stored(Record("Boost")), 0);
    Run(cloud().CheckForBoostReward([&] { ++calls; }));
    EXPECT_EQ(calls, 2) << "nothing is left to claim";

    json before = game.backend.database.root;
    game.backend.database.requests.clear();
    Run(cloud().EarnReward("nobody"));
    EXPECT_EQ(game.backend.database.root, before) << "a missing referrer gets nothing written";
    // The transaction on the referrer's Boost is the only request: finding no record, it ends
    // there, before any entry under "Shared ID" is written.
    EXPECT_EQ(game.backend.database.requests, std::vector<std::string>{"TRANSACTION users/nobody/Boost"});

    Run(cloud().EarnReward("sharer"));
    EXPECT_EQ(Stored("users/sharer/Boost"), 5);
    EXPECT_EQ(Stored(std::string("users/sharer/Shared ID/") + kUid), "");
}

TEST_F(Cloud, TheWorldTotalIsReadIntoTheCacheAndTheCacheAnswersOffline) {
    struct Case {
        const char* what;
        bool online;
        json total;  // null: absent
        std::string failWith;
        bool callbackRuns;
        float cached;
    };
    // Offline, the callback runs at once on the cached figure. Online it runs only when a number
    // arrives, and the fraction is cut off: 1234.9 is cached as 1234. A missing total, a refusal
    // or a text leaves the cache alone and the callback uncalled.
    const Case cases[] = {
        {"offline", false, 5000, "", true, 41.0f},
        {"online", true, 1234.9, "", true, 1234.0f},
        {"online, no total yet", true, nullptr, "", false, 41.0f},
        {"online, refused", true, 5000, "unavailable: try later", false, 41.0f},
        {"online, not a number", true, "many", "", false, 41.0f},
    };
    for (const Case& c : cases) {
        // 41 matches none of the cloud values, so finding it afterwards means that the cache was
        // not written.
        game.store.SetFloat(kWorldTotal, 41.0f);
        game.backend.network.connected = c.online;
        game.backend.database.failWith = c.failWith;
        game.backend.database.Write("Trees/treecount", c.total);
        bool ran = false;
        Run(cloud().GetTreeCount([&] { ran = true; }), 0.5);
        EXPECT_EQ(ran, c.callbackRuns) << c.what;
        EXPECT_FLOAT_EQ(game.store.GetFloat(kWorldTotal), c.cached) << c.what;
    }
}

TEST_F(Cloud, TreesEarnedOfflineWaitAcrossARestartAndReachTheCloudInOrder) {
    game.backend.database.Write(Record(), {{"name", "Ann"}, {"totaltrees", 0.5}, {"Boost", 0}});
    game.store.SetFloat(kTreeCount, 0.5f);
    game.store.SetFloat(kProgress, 0.5f);
    game.backend.network.connected = false;
    TreeController::Instance().UpdateTree(1.75f);  // 2.25 trees: two whole ones for the world
    game.Run(0.5);
    TreeController::Instance().UpdateTree(1.0f);  // 3.25: one more
    game.Run(0.5);
    json queued = QueueInStore()["entries"];
    ASSERT_EQ(queued.size(), 3u) << queued.dump();
    EXPECT_EQ(queued[0]["path"], Record("totaltrees")) << "the later count took the place of the earlier";
    EXPECT_FLOAT_EQ(queued[0]["value"].get<float>(), 3.25f);
    EXPECT_EQ(queued[1]["by"], 2);
    EXPECT_EQ(queued[2]["by"], 1);

    game.Restart();
    game.StartGame();
    EXPECT_EQ(QueueInStore()["entries"], queued) << "kept as they were, ids included";
    // Nobody is signed in yet on this start: a gain now waits for the account last seen here.
    TreeController::Instance().UpdateTree(0.25f);
    // The gain takes the count from 3.25 to 3.5 and passes no whole tree, so it changes the
    // waiting SET and adds no third INCREMENT.
    game.Run(0.5);
    // Cleared before the network returns, so the list begins with the first queued write to go
    // out.
    game.backend.database.requests.clear();
    game.backend.network.connected = true;
    SignIn();
    Run(cloud().LoadUserData());

    std::vector<std::string> expected = {"SET " + Record("totaltrees"), "INCREMENT Trees/treecount",
                                         "INCREMENT Trees/treecount", "GET " + Record()};
    // Takes at most four requests, so a shorter list fails the comparison instead of being read
    // past its end.
    std::vector<std::string> sent(game.backend.database.requests.begin(),
                                  game.backend.database.requests.begin() +
                                      std::min<std::ptrdiff_t>(4, game.backend.database.requests.size()));
    EXPECT_EQ(sent, expected) << "the queue goes out in order, before the record is read";
    EXPECT_TRUE(cloud().Queue().empty());
    EXPECT_FLOAT_EQ(Stored(Record("totaltrees")).get<float>(), 3.5f);
    EXPECT_EQ(Stored("Trees/treecount"), 3);
    EXPECT_FLOAT_EQ(game.store.GetFloat(kTreeCount), 3.5f);
}

TEST_F(Cloud, AnAdditionWhoseAnswerWasLostCountsOnce) {
    game.backend.database.Write("Trees/treecount", 10);
    // The fake carries out the addition but its answer gets lost. The total is therefore already
    // 13 while the write still waits in the queue, and sending it again must not make it 16.
    game.backend.database.loseAnswers = 1;
    Run(cloud().AddTreeCount(3));
    EXPECT_EQ(cloud().Queue().size(), 1u) << "no answer: it may not have arrived";
    EXPECT_EQ(Stored("Trees/treecount"), 13);
    game.Run(DatabaseController::kResendSeconds + 1.0);
    EXPECT_TRUE(cloud().Queue().empty());
    EXPECT_EQ(Stored("Trees/treecount"), 13) << "sent again with its id, and counted once";
    EXPECT_FLOAT_EQ(game.store.GetFloat(kWorldTotal), 10.0f) << "the first answer's total before it";
}

// The refused name is first in the queue. If it stayed there, the two writes behind it would be
// held up, since the queue goes out in order.
TEST_F(Cloud, AWriteRefusedForGoodIsDroppedAndTheRestGoesOn) {
    game.backend.network.connected = false;
    Run(cloud().SetUsername("Bad#Name"));
    Run(cloud().SetTreeCount(2.0f, kUid));
    Run(cloud().AddTreeCount(2));
    ASSERT_EQ(cloud().Queue().size(), 3u);
    game.backend.database.refuse = [](const std::string& method, const std::string& path) {
        // A "bad_request" cannot be cured by waiting, so the write is dropped, unlike the
        // "rate_limited" one above, which stays queued.
        return method == "SET" && path == Record("name") ? "bad_request: name must be plain text" : "";
    };
    game.backend.network.connected = true;
    game.Run(DatabaseController::kResendSeconds + 1.0);
    EXPECT_TRUE(cloud().Queue().empty());
    EXPECT_TRUE(Stored(Record("name")).is_null());
    EXPECT_EQ(Stored(Record("totaltrees")), 2.0);
    EXPECT_EQ(Stored("Trees/treecount"), 2);
}

TEST(CloudQueue, AStoredQueueThatCannotBeReadIsKeptAsideAndTheQueueStartsEmpty) {
    MemoryPreferenceStore store;
    // The text is valid JSON, but its entry has nothing except a "seq", which is not enough to
    // rebuild a write.
    store.SetString(CloudWriteQueue::kStoreKey, "{\"next\": 3, \"entries\": [{\"seq\": 1}]}");
    CloudWriteQueue queue(&store);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(store.GetString(CloudWriteQueue::kDamagedKey), "{\"next\": 3, \"entries\": [{\"seq\": 1}]}");
    queue.Increment("u", "Trees/treecount", 1);
    // A second queue on the same store stands for the next start. Finding one entry shows that the
    // new write was saved in place of the damaged text.
    CloudWriteQueue again(&store);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.Entries()[0].id.size(), 32u);
}

TEST(CloudQueue, AnUnreadableQueueThatCannotBeKeptAsideStaysInPlaceAndIsNeverOverwritten) {
    MemoryPreferenceStore store;
    const std::string damaged = "{\"next\": 3, \"entries\": [{\"seq\": 1}]}";
    store.SetString(CloudWriteQueue::kStoreKey, damaged);
    // With writes failing, the damaged text cannot be copied to the second key, so the copy under
    // the first key is the last one left.
    store.failWrites = true;
    CloudWriteQueue queue(&store);
    EXPECT_TRUE(queue.empty());
    // Writes work again before the Increment, so the unchanged text below shows that the queue
    // holds back and not that the store refused.
    store.failWrites = false;
    queue.Increment("u", "Trees/treecount", 1);
    EXPECT_EQ(queue.size(), 1u) << "the new write still waits, in memory";
    EXPECT_EQ(store.GetString(CloudWriteQueue::kStoreKey), damaged);
    EXPECT_FALSE(store.HasKey(CloudWriteQueue::kDamagedKey));
}

// A device on the server core in-process, signed in and its sign-in stored in folder.
struct Device {
    // Devices given the same folder share one set of data, while a session file of their own gives
    // each a separate sign-in.
    Device(const TempDir& folder, const std::string& session) {
        BackendOptions options;
        options.sessionFile = folder.File(session);
        std::string error;
        backend = MakeEmbeddedBackend(folder.path.string(), options, &error);
        EXPECT_TRUE(backend) << error;
    }
    template <class T>
    bool Await(const PendingPtr<T>& request) {
        // Requests move on only while the backend is polled. False means either that the time ran
        // out or that the request ended in an error.
        return PollUntil([&] { return request->done(); }, [&] { backend->Poll(); }) && request->ok();
    }
    std::string SignIn() {
        auto request = backend->Auth().SignInAnonymously();
        EXPECT_TRUE(Await(request)) << request->error();
        return request->value().uid;
    }
    std::unique_ptr<Backend> backend;
};

TEST(CloudStart, ReferralRewardsWaitingInTheRecordReachTheTreeWhenTheGameScreenStarts) {
    TempDir folder;
    Device device(folder, "session.json");
    std::string uid = device.SignIn();
    ASSERT_TRUE(device.Await(device.backend->Database().Set("users/" + uid, {{"name", "Ann"}, {"totaltrees", 1.0}, {"Boost", 0}})));
    // Each pass signs in another account, which adds 1 to the first user's Boost. The credits
    // outlive these devices because they are kept in the shared folder.
    for (const char* referee : {"a.json", "b.json"}) {
        Device other(folder, referee);
        other.SignIn();
        auto credit = other.backend->Database().Increment("users/" + uid + "/Boost", 1);
        ASSERT_TRUE(other.Await(credit)) << credit->error();
    }

    GameHarness game;
    // The backend is passed by reference, so the device is declared before the game and destroyed
    // after it. It is set before the first scene loads, so the start already finds the signed-in
    // user.
    game.UseBackend(*device.backend);
    game.scenes().LoadScene("Splash");
    ASSERT_TRUE(game.RunUntilScene("Game", 20.0));
    game.Run(3.0);
    EXPECT_EQ(GameManager::Instance().TotalReferal(), 2);
    // The count adopted from the record is 1.0, and two rewards of 0.15 make it 1.3.
    EXPECT_NEAR(game.store.GetFloat(kTreeCount), 1.3f, 1e-5) << "0.15 tree for each";
    auto boost = device.backend->Database().Get("users/" + uid + "/Boost");
    ASSERT_TRUE(device.Await(boost));
    EXPECT_EQ(boost->value().value, 0);
}

}  // namespace
