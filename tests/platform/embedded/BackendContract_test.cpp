/*
 * Runs one set of tests against each kind of backend, so that the game can expect the same
 * behaviour from all of them. BackendWorld supplies the storage and, for the HTTP kinds, a server;
 * the fixture opens numbered devices on it and the tests act through those. Calls hand back
 * pending results, and the tests wait for them through Await or Frames, which poll every open
 * device once per frame. What an operator would do, such as setting config values or sending a
 * push, goes through the server's command line.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/backend/EveryCall.h"
#include "platform/backend/ProtocolShortLinks.h"
#include "platform/embedded/BackendWorld.h"
#include "platform/net/HttpClient.h"

namespace {

using nlohmann::json;

// One contract, every provider: embedded, http to a quillfern-server on SQLite, and on PostgreSQL.
class BackendContract : public ::testing::TestWithParam<BackendKind> {
protected:
    // Create returns null both for a skip and for a failure, so the failure text is looked at
    // first: a PostgreSQL cluster that cannot be used fails the test, while an unset URL only
    // skips it. Either way the test body does not run.
    void SetUp() override {
        std::string skip;
        std::string failure;
        world = BackendWorld::Create(GetParam(), &skip, &failure);
        if (!failure.empty()) FAIL() << failure;
        if (!world) GTEST_SKIP() << skip;
    }

    // Device index, started (or restarted, keeping its stored sign-in) for this test.
    Backend& Device(int index) {
        // The new backend is made before the assignment below destroys an earlier one at the same
        // index. A test that wants a clean restart therefore calls Close first. The returned
        // reference lasts until the index is closed or opened again.
        std::string error;
        auto backend = world->Device(index, &error);
        EXPECT_TRUE(backend) << error;
        devices[index] = std::move(backend);
        return *devices[index];
    }
    // Ends device index, as when the game is closed.
    void Close(int index) { devices.erase(index); }

    // Polls every device once per frame until pending completes.
    template <class T>
    PendingPtr<T> Await(PendingPtr<T> pending) {
        // On a timeout the failure is recorded and the unfinished pending is returned, so the test
        // goes on from there.
        EXPECT_TRUE(Frames([&] { return pending->done(); })) << "no completion";
        return pending;
    }
    // Returns false when PollUntil gives up after its 60 seconds. The condition is asked before
    // each poll, so one that already holds costs no frame.
    bool Frames(const std::function<bool()>& done) {
        return PollUntil(done, [this] {
            for (auto& [index, device] : devices) device->Poll();
        });
    }

    // The device must be open already, since at() throws for an unknown index; the same goes for
    // the other helpers that take an index.
    BackendUser SignInAnonymously(int index) {
        auto user = Await(devices.at(index)->Auth().SignInAnonymously());
        EXPECT_TRUE(user->ok()) << user->error();
        return user->value();
    }
    // Signs device index in with the game account name, creating the account when asked.
    PendingPtr<BackendUser> SignInWithGameAccount(int index, const std::string& name, const std::string& password) {
        // Three steps lead to a signed-in device: the player's sign-in yields a server auth code,
        // the exchange turns the code into a credential, and the credential signs the device in.
        // Callers create the account beforehand with CreateAccount.
        Backend& device = *devices.at(index);
        auto signIn = Await(device.GameAccounts().SignInLocalPlayer(name, password));
        if (!signIn->ok()) {
            // The first step has another result type, so its error is carried over in a new
            // pending that is already rejected. Callers then read a wrong password like any other
            // refusal.
            auto failed = MakePending<BackendUser>();
            failed->Reject(signIn->error());
            return failed;
        }
        EXPECT_EQ(device.GameAccounts().ServerAuthCode(), signIn->value().serverAuthCode);
        auto credential = Await(device.GameAccounts().ExchangeAuthCode(device.GameAccounts().ServerAuthCode()));
        EXPECT_TRUE(credential->ok()) << credential->error();
        return Await(device.Auth().SignInWithCredential(credential->value()));
    }
    void ExpectOk(const PendingPtr<void>& pending) { EXPECT_TRUE(Await(pending)->ok()) << pending->error(); }
    // A node that does not exist is expected as a successful read of null, which is how the tests
    // check that something is gone.
    json Read(int index, const std::string& path) {
        auto node = Await(devices.at(index)->Database().Get(path));
        EXPECT_TRUE(node->ok()) << path << ": " << node->error();
        return node->value().value;
    }
    std::string Operator(std::vector<std::string> args) {
        std::string output;
        // ADD_FAILURE does not end the test, so the output is returned even after a failed
        // command.
        if (!world->Operator(std::move(args), &output)) ADD_FAILURE() << "operator command failed: " << output;
        return output;
    }

    // Declared before devices so that it is destroyed after them: members go in reverse order, and
    // the devices close while their server and files still exist.
    std::unique_ptr<BackendWorld> world;
    std::map<int, std::unique_ptr<Backend>> devices;
};

TEST_P(BackendContract, ComponentCheckTimeServiceAndProbeAnswer) {
    Backend& device = Device(0);
    EXPECT_TRUE(device.Network().HasConnection());
    auto status = Await(device.CheckDependencies());
    EXPECT_EQ(status->value(), "available") << status->error();

    auto time = Await(device.Time().GetTime());
    ASSERT_TRUE(time->ok()) << time->error();
    EXPECT_FALSE(time->value().empty());
    // The digits are checked separately because stoll stops quietly at the first other character
    // and would accept "1700000000x".
    EXPECT_TRUE(std::all_of(time->value().begin(), time->value().end(), [](unsigned char c) { return std::isdigit(c); }))
        << time->value();
    EXPECT_GT(std::stoll(time->value()), 1577836800) << "Unix seconds, after 2020";

    auto probe = Await(device.Network().Probe(Reachability::kProbeTimeoutSeconds));
    ASSERT_TRUE(probe->ok()) << probe->error();
    EXPECT_EQ(probe->value().status, 200);
    EXPECT_EQ(probe->value().body, "ok");
}

TEST_P(BackendContract, AnonymousSignInIsRestoredByTheNextRun) {
    Backend& first = Device(0);
    int changes = 0;
    auto listener = first.Auth().OnStateChanged([&] { ++changes; });
    BackendUser user = SignInAnonymously(0);
    // Other tests rely on this length when they make up a well-formed uid that belongs to nobody.
    EXPECT_EQ(user.uid.size(), 28u);
    EXPECT_TRUE(std::all_of(user.uid.begin(), user.uid.end(), [](unsigned char c) { return std::isalnum(c); })) << user.uid;
    EXPECT_TRUE(user.anonymous);
    EXPECT_GE(changes, 1);
    ExpectOk(first.Database().Set("users/" + user.uid + "/name", "Fern"));
    listener.Reset();
    Close(0);

    // The mask keeps the bits of group and others, and none may be set: mode 0600 passes, 0640
    // does not.
    auto mode = std::filesystem::status(world->SessionFile(0)).permissions();
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

    Backend& nextRun = Device(0);
    // Asked before any frame is polled, so the stored user has to be there as soon as the device
    // is open.
    ASSERT_TRUE(nextRun.Auth().CurrentUser().has_value());
    EXPECT_EQ(nextRun.Auth().CurrentUser()->uid, user.uid);
    EXPECT_TRUE(nextRun.Auth().CurrentUser()->anonymous);
    // Reading the name also shows that the restored session is accepted by the backend and not
    // just remembered on the device.
    EXPECT_EQ(Read(0, "users/" + user.uid + "/name"), "Fern") << "the restored session renews its ID token";
}

TEST_P(BackendContract, DisplayNameChangesOnlyToAcceptedNames) {
    Backend& device = Device(0);
    SignInAnonymously(0);
    struct Case {
        std::string name;
        bool accepted;
    };
    // The lengths lie on both sides of the limit: 64 letters pass, 65 and none are refused. The 64
    // letters come last among the accepted names because the check after the restart expects them.
    for (const Case& c : {Case{"Fern Keeper", true}, Case{"Gr\xC3\xBCner Baum", true}, Case{std::string(64, 'n'), true},
                          Case{"", false}, Case{std::string(65, 'n'), false}}) {
        SCOPED_TRACE(c.name);
        std::string before = device.Auth().CurrentUser()->displayName;
        auto update = Await(device.Auth().UpdateDisplayName(c.name));
        EXPECT_EQ(update->ok(), c.accepted) << update->error();
        // A refused name must leave the one before it in place, so the last two cases still show
        // the 64 letters.
        EXPECT_EQ(device.Auth().CurrentUser()->displayName, c.accepted ? c.name : before);
    }
    Close(0);
    EXPECT_EQ(Device(0).Auth().CurrentUser()->displayName, std::string(64, 'n'));
}

TEST_P(BackendContract, GameAccountSignsInToOneUidOnEveryDevice) {
    Backend& phone = Device(0);
    // Opened without keeping the reference, as SignInWithGameAccount finds the device by its
    // index.
    Device(1);
    auto created = Await(phone.GameAccounts().CreateAccount("fern_keeper", "correct horse"));
    ASSERT_TRUE(created->ok()) << created->error();
    // The name alone decides: a second account under it is refused even with another password.
    EXPECT_NE(Await(phone.GameAccounts().CreateAccount("fern_keeper", "another one"))->error().find("conflict"), std::string::npos);

    auto onPhone = SignInWithGameAccount(0, "fern_keeper", "correct horse");
    auto onTablet = SignInWithGameAccount(1, "fern_keeper", "correct horse");
    ASSERT_TRUE(onPhone->ok()) << onPhone->error();
    ASSERT_TRUE(onTablet->ok()) << onTablet->error();
    EXPECT_EQ(onPhone->value().uid, onTablet->value().uid);
    EXPECT_FALSE(onPhone->value().anonymous);

    EXPECT_NE(SignInWithGameAccount(1, "fern_keeper", "wrong horse")->error().find("unauthenticated"), std::string::npos);
    // From here the steps are taken one by one instead of through the helper, because the code and
    // the credential are each needed twice. The code is kept in a local, since ServerAuthCode is
    // empty after the exchange.
    auto again = Await(phone.GameAccounts().SignInLocalPlayer("fern_keeper", "correct horse"));
    ASSERT_TRUE(again->ok());
    std::string code = again->value().serverAuthCode;
    auto credential = Await(phone.GameAccounts().ExchangeAuthCode(code));
    ASSERT_TRUE(credential->ok());
    EXPECT_EQ(phone.GameAccounts().ServerAuthCode(), "") << "a code is good for one exchange";
    EXPECT_FALSE(Await(phone.GameAccounts().ExchangeAuthCode(code))->ok()) << "a used code";
    EXPECT_TRUE(Await(phone.Auth().SignInWithCredential(credential->value()))->ok());
    EXPECT_FALSE(Await(phone.Auth().SignInWithCredential(credential->value()))->ok()) << "a used credential";
}

TEST_P(BackendContract, DatabaseWritesReadsUpdatesAndRemovesNodes) {
    Backend& owner = Device(0);
    Backend& friendDevice = Device(1);
    std::string uid = SignInAnonymously(0).uid;
    std::string friendUid = SignInAnonymously(1).uid;
    std::string record = "users/" + uid;

    ExpectOk(owner.Database().Set(record + "/name", "Fern"));
    ExpectOk(owner.Database().Set(record + "/totaltrees", 2.35f));
    auto before = Await(owner.Database().Get(record));
    // 2.35f widened to double is about 2.3499999, not 2.35, so the expected value goes through the
    // same cast and the comparison stays exact.
    EXPECT_EQ(before->value().value, json({{"name", "Fern"}, {"totaltrees", static_cast<double>(2.35f)}}));

    // An update merges: name is not mentioned and stays, totaltrees is replaced and Boost is
    // added.
    ExpectOk(owner.Database().UpdateChildren(record, {{"totaltrees", 3}, {"Boost", 0}}));
    auto after = Await(owner.Database().Get(record));
    EXPECT_EQ(after->value().value, json({{"name", "Fern"}, {"totaltrees", 3}, {"Boost", 0}}));
    // The etag has to change with the content, or a reader could not tell the two states apart.
    EXPECT_NE(after->value().etag, before->value().etag);

    // A friend may record itself under "Shared ID" and read only the public fields.
    ExpectOk(friendDevice.Database().Set(record + "/Shared ID/" + friendUid, ""));
    EXPECT_EQ(Read(0, record + "/Shared ID"), json({{friendUid, ""}}));
    EXPECT_EQ(Read(1, record + "/name"), "Fern");
    auto refused = Await(friendDevice.Database().Set(record + "/name", "Taken"));
    EXPECT_NE(refused->error().find("permission_denied"), std::string::npos) << refused->error();
    EXPECT_EQ(Read(0, record + "/name"), "Fern") << "a refused write changes nothing";

    // Removing the record also takes the children under it, including the friend's entry.
    ExpectOk(owner.Database().Remove(record));
    EXPECT_TRUE(Read(0, record).is_null());
}

TEST_P(BackendContract, TransactionsUnderContentionEndOnTheExactTotal) {
    constexpr int kDevices = 4;
    constexpr int kRounds = 5;
    for (int i = 0; i < kDevices; ++i) Device(i);
    // All devices sign in to one account, as a player may write only to the record of its own uid.
    ASSERT_TRUE(Await(devices.at(0)->GameAccounts().CreateAccount("shared_keeper", "password one"))->ok());
    std::string uid;
    for (int i = 0; i < kDevices; ++i) {
        auto user = SignInWithGameAccount(i, "shared_keeper", "password one");
        ASSERT_TRUE(user->ok()) << user->error();
        uid = user->value().uid;
    }
    std::string trees = "users/" + uid + "/totaltrees";
    ExpectOk(devices.at(0)->Database().Set(trees, 0));

    int runs = 0;
    // A transaction that loses to another write is run again on the newer value, so this function
    // may run several times for one commit. The counter makes those repeats visible.
    auto addOne = [&](const json& current) {
        ++runs;
        return std::optional<json>(current.get<int>() + 1);
    };
    std::vector<PendingPtr<TransactionResult>> inFlight(kDevices);
    std::vector<int> committed(kDevices, 0);
    // The condition does the work here. In each frame it settles a device's finished transaction
    // and starts the next one until that device has five, so the four devices keep overlapping
    // while Frames polls them.
    ASSERT_TRUE(Frames([&] {
        bool finished = true;
        for (int i = 0; i < kDevices; ++i) {
            if (inFlight[i] && inFlight[i]->done()) {
                EXPECT_TRUE(inFlight[i]->ok() && inFlight[i]->value().committed) << inFlight[i]->error();
                // Counted even when the expectation above fails, so that the loop still comes to
                // its end.
                ++committed[i];
                inFlight[i].reset();
            }
            if (!inFlight[i] && committed[i] < kRounds) inFlight[i] = devices.at(i)->Database().RunTransaction(trees, addOne);
            finished = finished && committed[i] == kRounds;
        }
        return finished;
    }));
    // 4 devices with 5 rounds each make 20; a lost update would leave less.
    EXPECT_EQ(Read(0, trees), kDevices * kRounds);
    // Exactly 20 runs would mean that no transaction was ever repeated, and then the total would
    // prove nothing about contention.
    EXPECT_GT(runs, kDevices * kRounds) << "the devices never got in each other's way";
}

TEST_P(BackendContract, ReferralCreditsFromManyPlayersAtOnceAllCount) {
    constexpr int kReferees = 4;
    Backend& referrer = Device(0);
    std::string referrerUid = SignInAnonymously(0).uid;
    ExpectOk(referrer.Database().Set("users/" + referrerUid + "/Boost", 0));
    // Returning nullopt ends the transaction without a write: it is reported as ok but not
    // committed, as the made-up uid below shows.
    auto creditOne = [](const json& current) {
        return current.is_number_integer() ? std::optional<json>(current.get<int>() + 1) : std::nullopt;
    };
    std::vector<PendingPtr<TransactionResult>> credits;
    std::vector<std::string> refereeUids;
    // Everyone signs in before the first credit is started, and no credit is awaited until all
    // have been started, so that the transactions overlap.
    for (int i = 1; i <= kReferees; ++i) {
        Device(i);
        refereeUids.push_back(SignInAnonymously(i).uid);
    }
    for (int i = 1; i <= kReferees; ++i) {
        credits.push_back(devices.at(i)->Database().RunTransaction("users/" + referrerUid + "/Boost", creditOne));
    }
    for (auto& credit : credits) {
        ASSERT_TRUE(Await(credit)->ok()) << credit->error();
        EXPECT_TRUE(credit->value().committed);
    }
    EXPECT_EQ(Read(0, "users/" + referrerUid + "/Boost"), kReferees);

    // A link naming nobody: the transaction sees no count and writes nothing.
    auto nobody = Await(devices.at(1)->Database().RunTransaction("users/" + std::string(28, 'x') + "/Boost", creditOne));
    ASSERT_TRUE(nobody->ok()) << nobody->error();
    EXPECT_FALSE(nobody->value().committed);
    // The refused credit must not leave a record behind for a player who does not exist.
    EXPECT_TRUE(Read(0, "users/" + std::string(28, 'x')).is_null());
}

TEST_P(BackendContract, IncrementAddsAtomicallyAndCountsAMissingNodeAsZero) {
    Backend& first = Device(0);
    Backend& second = Device(1);
    // A player adds to the world total the whole trees its own count has grown by.
    ExpectOk(first.Database().Set("users/" + SignInAnonymously(0).uid + "/totaltrees", 7));
    // Each count covers what its player adds below: 3 + 4 = 7 for the first and 2 for the second.
    ExpectOk(second.Database().Set("users/" + SignInAnonymously(1).uid + "/totaltrees", 2));
    auto opening = Await(first.Database().Increment("Trees/treecount", 3));
    ASSERT_TRUE(opening->ok()) << opening->error();
    EXPECT_EQ(opening->value().before, 0);
    EXPECT_EQ(opening->value().after, 3);

    // Both are started before either is awaited, so their order is open. From 3 the total goes to
    // 7 and then 9, or to 5 and then 9. Only the lowest value before, 3, and the highest after, 9,
    // are certain.
    auto a = first.Database().Increment("Trees/treecount", 4);
    auto b = second.Database().Increment("Trees/treecount", 2);
    Await(a);
    Await(b);
    ASSERT_TRUE(a->ok() && b->ok()) << a->error() << b->error();
    EXPECT_EQ(std::max(a->value().after, b->value().after), 9);
    EXPECT_EQ(std::min(a->value().before, b->value().before), 3);

    auto lowered = Await(second.Database().Increment("Trees/treecount", -4));
    EXPECT_FALSE(lowered->ok()) << "only the server lowers the total, when an account that added trees goes";
    EXPECT_EQ(Read(0, "Trees/treecount"), 9);
    EXPECT_FALSE(Await(first.Database().Set("Trees/treecount", 1000))->ok()) << "only increments change the total";
    EXPECT_EQ(Read(1, "Trees/treecount"), 9);
}

TEST_P(BackendContract, AnIncrementRepeatedWithItsIdCountsOnceAndAnswersAsTheFirstTime) {
    Backend& first = Device(0);
    Backend& second = Device(1);
    ExpectOk(first.Database().Set("users/" + SignInAnonymously(0).uid + "/totaltrees", 9));
    ExpectOk(second.Database().Set("users/" + SignInAnonymously(1).uid + "/totaltrees", 9));
    auto once = Await(first.Database().Increment("Trees/treecount", 3, "e5b1c0de-0001"));
    ASSERT_TRUE(once->ok()) << once->error();
    // The same id from another player is a new increment and raises the total from 3 to 5.
    ASSERT_TRUE(Await(second.Database().Increment("Trees/treecount", 2, "e5b1c0de-0001"))->ok()) << "ids are per player";
    auto again = Await(first.Database().Increment("Trees/treecount", 3, "e5b1c0de-0001"));
    ASSERT_TRUE(again->ok()) << again->error();
    // The repeat answers 0 and 3 as it did at first, although the total is already 5.
    EXPECT_EQ(again->value().before, 0);
    EXPECT_EQ(again->value().after, 3);
    EXPECT_EQ(Read(0, "Trees/treecount"), 5);
    // An id with a slash and a space is refused, and the total stays as it was.
    EXPECT_FALSE(Await(first.Database().Increment("Trees/treecount", 1, "not/an id"))->ok());
    EXPECT_EQ(Read(0, "Trees/treecount"), 5);
}

TEST_P(BackendContract, LeaderboardOrdersByTreesThenKeyAndCountsRanks) {
    // Trees per player; a player without trees (-1) is never listed or counted.
    const std::vector<double> trees = {5, 2.5, 2.5, 10, 1, -1, 2.5, 0};
    // The test works out the expected order itself. Pairs sort by trees and then by uid, which
    // settles the three players with 2.5 trees.
    std::vector<std::pair<double, std::string>> ranked;  // (trees, uid) of those with trees
    std::vector<std::string> uids;
    for (size_t i = 0; i < trees.size(); ++i) {
        Backend& device = Device(static_cast<int>(i));
        uids.push_back(SignInAnonymously(static_cast<int>(i)).uid);
        ExpectOk(device.Database().Set("users/" + uids[i] + "/name", "p" + std::to_string(i)));
        if (trees[i] >= 0) {
            ExpectOk(device.Database().Set("users/" + uids[i] + "/totaltrees", trees[i]));
            ranked.emplace_back(trees[i], uids[i]);
        }
    }
    std::sort(ranked.begin(), ranked.end());

    auto top = Await(devices.at(0)->Database().QueryLimitToLast("users", "totaltrees", 5));
    ASSERT_TRUE(top->ok()) << top->error();
    ASSERT_EQ(top->value().size(), 5u);
    // Results come in ascending order, best last. With 7 ranked players the top five are ranked[2]
    // to ranked[6], so i = 0 is place 5 and i = 4 is place 1.
    for (size_t i = 0; i < 5; ++i) {
        const auto& expected = ranked[ranked.size() - 5 + i];
        EXPECT_EQ(top->value()[i].key, expected.second) << "place " << 5 - i;
        EXPECT_EQ(top->value()[i].value.at("totaltrees"), expected.first);
    }
    // A limit above the number of players returns the 7 with trees and leaves out the one without.
    auto everyone = Await(devices.at(0)->Database().QueryLimitToLast("users", "totaltrees", 50));
    EXPECT_EQ(everyone->value().size(), ranked.size());

    // The count takes in the player itself and everyone above, so it is the rank: the best, at i =
    // 6, gets 7 - 6 = 1, and the one with 0 trees gets 7. Players with equal trees still get
    // different ranks because the uid is passed along.
    for (size_t i = 0; i < ranked.size(); ++i) {
        auto rank = Await(devices.at(0)->Database().QueryCountFrom("users", "totaltrees", ranked[i].first, ranked[i].second));
        ASSERT_TRUE(rank->ok()) << rank->error();
        EXPECT_EQ(rank->value(), static_cast<std::int64_t>(ranked.size() - i)) << ranked[i].first << " " << ranked[i].second;
    }
}

TEST_P(BackendContract, RemoteConfigServesWhatTheOperatorSet) {
    Operator({"config", "set", "SharePush", "I planted ? Real Tree"});
    Operator({"config", "set", "DailySpinAB", "DailySpinOn"});
    Backend& device = Device(0);
    SignInAnonymously(0);
    auto fetch = Await(device.Config().FetchAll());
    ASSERT_TRUE(fetch->ok()) << fetch->error();
    // Fetched values stay hidden until Activate is called, so a fetch alone changes nothing for
    // the game.
    EXPECT_EQ(device.Config().GetString("SharePush"), "");
    EXPECT_TRUE(device.Config().Activate());
    EXPECT_EQ(device.Config().GetString("SharePush"), "I planted ? Real Tree");
    EXPECT_EQ(device.Config().GetString("DailySpinAB"), "DailySpinOn");
    // A key the operator never set reads as empty text.
    EXPECT_EQ(device.Config().GetString("TrustIcon"), "");
}

TEST_P(BackendContract, ShortLinksLeadBackToTheLongLink) {
    Backend& sharer = Device(0);
    Backend& newcomer = Device(1);
    std::string uid = SignInAnonymously(0).uid;
    std::string longLink = sharer.Links().GamePageUrl() + "?" + uid;
    auto shortLink = Await(sharer.Links().BuildShortLink({longLink, "Quillfern", "Play Quillfern And Plant Real Trees", ""}));
    ASSERT_TRUE(shortLink->ok()) << shortLink->error();
    std::string code = ProtocolShortLinks::ShortLinkCode(shortLink->value());
    EXPECT_GE(code.size(), 20u) << "unguessable: " << shortLink->value();

    std::vector<std::string> received;
    auto listener = newcomer.Links().OnLinkReceived([&](const ReceivedLink& link) { received.push_back(link.url); });
    // The newcomer has not signed in: a link has to open before the player has an account.
    newcomer.Links().ReceiveLink(shortLink->value());
    ASSERT_TRUE(Frames([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{longLink});

    // Only links to the game's own page may be shortened; another host is refused.
    auto foreign = Await(sharer.Links().BuildShortLink({"https://elsewhere.example/play?" + uid, "x", "y", ""}));
    EXPECT_NE(foreign->error().find("bad_request"), std::string::npos) << foreign->error();

    // Without a server there is no web page to fetch, so the rest concerns the HTTP kinds.
    if (world->ServerUrl().empty()) return;
    HttpClient http;
    WireResponse page;
    bool done = false;
    // This client belongs to no device, so Frames would not move it; the wait below polls it
    // directly.
    http.Start({"GET", world->ServerUrl() + "/l/" + code}, [&](const WireResponse& r) {
        page = r;
        done = true;
    });
    ASSERT_TRUE(PollUntil([&] { return done; }, [&] { http.Poll(); }));
    // The redirect itself is what the test looks at: its header leads to the long link, while its
    // body carries the tags for a link preview.
    EXPECT_EQ(page.status, 302);
    EXPECT_EQ(page.headers["location"], longLink);
    EXPECT_NE(page.body.find("og:title"), std::string::npos);
}

TEST_P(BackendContract, PushMessagesReachTheDeviceTheyAreSentTo) {
    Backend& target = Device(0);
    Backend& bystander = Device(1);
    SignInAnonymously(0);
    SignInAnonymously(1);
    std::string token;
    std::vector<PushMessage> arrived;
    std::vector<PushMessage> strayed;
    auto tokens = target.Push().OnTokenReceived([&](const std::string& t) { token = t; });
    auto messages = target.Push().OnMessageReceived([&](const PushMessage& m) { arrived.push_back(m); });
    auto other = bystander.Push().OnMessageReceived([&](const PushMessage& m) { strayed.push_back(m); });
    // The operator addresses the device by this token, so nothing can be sent before it arrives.
    ASSERT_TRUE(Frames([&] { return !token.empty(); }));

    Operator({"push", "send", "--from", "Ops", "--title", "Free Spin", "--body", "Your spin waits", "--token", token});
    ASSERT_TRUE(Frames([&] { return !arrived.empty(); }));
    EXPECT_EQ(arrived[0].from, "Ops");
    EXPECT_EQ(arrived[0].title, "Free Spin");
    EXPECT_EQ(arrived[0].body, "Your spin waits");
    EXPECT_GT(arrived[0].sentAt, 0);

    int frames = 0;
    // The condition turns true on its 401st call, after 400 polls with a millisecond of sleep
    // each. That is at least 0.4 seconds, twice the push interval of 0.2 seconds set in
    // DeviceOptions, so a repeated or strayed message has time to show up.
    Frames([&] { return ++frames > 400; });  // a few more asks of both devices
    EXPECT_EQ(arrived.size(), 1u) << "a delivered message comes once";
    EXPECT_TRUE(strayed.empty());
}

TEST_P(BackendContract, AnalyticsEventsReachTheIntake) {
    Backend& device = Device(0);
    SignInAnonymously(0);
    device.Analytics().LogEvent({"tutorial", {{"action_name", std::string("Step3")}, {"value", std::string("completed")}}});
    device.Analytics().LogEvent({"level_up", {{"level", std::int64_t(6)}}});
    std::string report;
    // Events are sent after a delay, so the report is fetched anew in each frame until both names
    // are in it. On a timeout the last report becomes the failure message.
    ASSERT_TRUE(Frames([&] {
        report = Operator({"analytics", "report"});
        return report.find("tutorial") != std::string::npos && report.find("level_up") != std::string::npos;
    })) << report;
}

TEST_P(BackendContract, DeletedAccountEndsEverySessionOfIt) {
    Backend& device = Device(0);
    std::string uid = SignInAnonymously(0).uid;
    // Copied before device 1 is opened, so that it starts with the same sign-in as a second
    // session of the account.
    world->CopySession(0, 1);
    Backend& copy = Device(1);
    ASSERT_EQ(copy.Auth().CurrentUser()->uid, uid);

    ExpectOk(device.Auth().DeleteUser());
    EXPECT_FALSE(device.Auth().CurrentUser().has_value());
    // The copy does not know of the deletion until a call is refused; that refusal also has to
    // clear its user.
    auto stale = Await(copy.Database().Get("users/" + uid));
    EXPECT_NE(stale->error().find("unauthenticated"), std::string::npos) << stale->error();
    EXPECT_FALSE(copy.Auth().CurrentUser().has_value()) << "the copy learns that its account is gone";
    Close(0);
    // Opening the device again shows that the stored session is gone too, and not just the user in
    // memory.
    EXPECT_FALSE(Device(0).Auth().CurrentUser().has_value());
}

TEST_P(BackendContract, CompletionsNeverArriveInsideTheCallThatStartedThem) {
    Backend& device = Device(0);
    SignInAnonymously(0);
    for (const auto& call : EveryBackendCall()) {
        SCOPED_TRACE(call.name);
        auto watch = call.start(device);
        // Asked before any frame is polled, so even a call that could answer at once has to wait.
        // Callers may thus finish their own setup before a completion reaches them.
        EXPECT_FALSE(watch().done);
        EXPECT_TRUE(Frames([&] { return watch().done; }));
    }
}

// The last argument names each run after its kind, so a result reads like
// BackendContract.SomeTest/HttpSqlite instead of ending in a number.
INSTANTIATE_TEST_SUITE_P(Providers, BackendContract,
                         ::testing::Values(BackendKind::Embedded, BackendKind::HttpSqlite, BackendKind::HttpPostgres),
                         [](const auto& info) { return BackendKindName(info.param); });

}  // namespace
