#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/Enums.h"
#include "online/CloudWriteQueue.h"
#include "platform/backend/RealtimeDatabase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Backend;
class PreferenceStore;

// The player's cloud record, the world total and the leaderboard, over the backend's database.
// The player's tree count, its name and the world-total additions go through a durable queue:
// made while the cloud cannot be reached, they wait in the preference store and are sent in order
// once it answers again (each addition carries an id, so a repeat after a lost answer counts once).
class DatabaseController : public Singleton<DatabaseController> {
public:
    // Where the uid of the last account signed in on this device is kept, for writes made while
    // nobody is signed in.
    static constexpr const char* kLastUidKey = "CloudLastUid";
    // The world tree total in the database.
    static constexpr const char* kWorldTotalPath = "Trees/treecount";
    // Play seconds between attempts to send what waits in the queue.
    static constexpr double kResendSeconds = 10.0;

    // Wired by the scene builder; null plays as a device that never has a network.
    Backend* backend = nullptr;
    PreferenceStore* store = nullptr;
    // A staging build: reported as "Staging_App" instead of "Live_App"; the build's backend
    // address decides which database instance that is.
    bool testMode = false;
    // Unlocks a badge of the badge board.
    std::function<void(Badge)> unlockBadge;

    void Awake() override;
    void Start() override;

    // True once the database is bound (the backend's check succeeded).
    bool IsReady() const { return database != nullptr; }
    // The writes waiting for the cloud.
    const CloudWriteQueue& Queue() const;
    // Starts sending what waits, unless it is being sent or cannot be now.
    void SendQueuedWrites();
    // True while queued writes are being sent.
    bool IsSending() const { return sending; }

    // Binds the database; runs once the backend's check succeeded.
    void InitializeDatabse();
    // The start-up continuation after a sign-in: sends what was queued offline, then merges the
    // cloud record with the device's count; ends in the loading bar on every path.
    Task LoadUserData();
    // Writes the player's name (a generated one, also given to the account, when it is empty); queued.
    Task SetUsername(std::string username);
    // Writes users/<userID>/totaltrees (the own record when userID is empty); queued.
    Task SetTreeCount(float treecount, std::string userID);
    // Writes users/<userID>/Boost; online only, as other players raise that count.
    Task SetBoostReward(std::string userID, int reward);
    // Records the own uid under the referrer's "Shared ID".
    Task SetSharedUserData(std::string userID);
    // Adds whole trees (at least 1) to the world total; queued with an id so that it counts once.
    Task AddTreeCount(int treecount);
    // Reads the world total into the cache, then runs cb; offline cb runs at once on the cache.
    Task GetTreeCount(std::function<void()> cb);
    // The five players with the most trees, in ascending order.
    Task GetLeaderboardData(std::function<void()> OnSucess,
                            std::function<void(const std::vector<DataChild>&)> OnGetUserData,
                            std::function<void()> OnFail);
    // The player's rank: the players at or above its (trees, uid).
    Task GetLeaderboardPlayerIndex(std::function<void(int)> OnGetUserData);
    // Writes the world total outright; the server refuses it (only increments change it).
    void SetTreesInTreeTable(int treecount);
    // Removes the own record, and the writes still queued for it.
    Task DeleteUserFromDb();
    // The end of the start-up: the loading bar.
    Task LoadGame();
    // Credits one referral to the referrer userId when it has a record.
    Task EarnReward(std::string userId);
    // Claims the own pending referrals: adds them to the hub's tally and runs callBack once each.
    Task CheckForBoostReward(std::function<void()> callBack);
    // Starts writing the player's tree count.
    void UpdateTreeCount(float tree);
    // True when the device reports a network; asks nobody.
    bool HasConnection() const;

private:
    CloudWriteQueue& WriteQueue() const;
    // The signed-in account's uid; empty when nobody is.
    std::string OwnUid() const;
    // The account a write made now belongs to: the signed-in one, else the last one seen here.
    std::string QueueUid();
    // Waits until the entry at seq reached the cloud, was dropped, or has to wait for later.
    Task Deliver(std::uint64_t seq);
    Task SendQueue();
    Task ResendLoop();
    // Ends when no queued write is being sent.
    Task QueueIdle();
    bool InGameScene() const;
    void SetLocalTrees(float trees);

    bool kept = false;
    bool sending = false;
    RealtimeDatabase* database = nullptr;
    // Made on first use, once the store is wired.
    mutable std::unique_ptr<CloudWriteQueue> queue;
    Event<>::Token readyToken;
};
