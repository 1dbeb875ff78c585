/*
 * Moves the player's record, the world tree total and the leaderboard between the device's store
 * and the cloud database. Names, tree counts and additions to the total are queued first; Deliver
 * then starts the sender and waits, and a single SendQueue task works from the front. Boost counts
 * and reads go to the database directly and are skipped without a connection. ResendLoop retries
 * what is left, and LoadUserData lets the queue drain before it compares the cloud record with the
 * stored count.
 */
#include "online/DatabaseController.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <memory>
#include <utility>

#include "economy/Rounding.h"
#include "hub/GameManager.h"
#include "online/AuthController.h"
#include "online/BackendDependency.h"
#include "online/LoginController.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/PreferenceStore.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kTaskFailed = "Failed to register task with {0}";
constexpr const char* kTreeCountKey = "TreeCount";
constexpr const char* kTotalTreeCountKey = "totalTreeCount";
constexpr const char* kProgressKey = "progress";
constexpr const char* kGameScene = "Game";
constexpr int kLeaderboardSize = 5;

// Answers the server gives when a rule refuses the request itself: sending it again changes nothing.
// Everything else (no network, a lost connection, a time-out, a limit that waiting lifts, a server
// fault, a sign-in to renew) may pass later.
bool RefusedForGood(const std::string& error) {
    // Codes are matched at the start of the error only. The last one ends in a space, so "invalid
    // path" is final while "invalid_token" would be tried again.
    for (const char* code : {"bad_request", "permission_denied", "not_found", "payload_too_large", "invalid "}) {
        if (error.rfind(code, 0) == 0) return true;
    }
    return false;
}

// The world total as the cloud keeps it: a number, or a number written as text.
std::optional<float> TreeTotal(const nlohmann::json& value) {
    if (value.is_number()) {
        float number = value.get<float>();
        return std::isfinite(number) ? std::optional<float>(number) : std::nullopt;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        char* end = nullptr;
        float parsed = std::strtof(text.c_str(), &end);
        // strtof stops at the first character it cannot use, so end must have reached the end of
        // the text: "1200" passes, "1200 trees" does not. The finite check refuses "inf" and
        // "nan", which strtof accepts.
        if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(parsed)) {
            return parsed;
        }
    }
    return std::nullopt;
}

// Ends its flag when the sending task ends, however it ends.
struct SendingFlag {
    bool& flag;
    ~SendingFlag() { flag = false; }
};

std::string UserPath(const std::string& uid, const std::string& child) { return "users/" + uid + "/" + child; }

}  // namespace

void DatabaseController::Awake() { kept = KeepFirstInstance(); }

void DatabaseController::Start() {
    if (!kept) {
        return;
    }
    if (Tracking* tracking = Tracking::TryInstance()) {
        tracking->SimpleEvent(testMode ? "Staging_App" : "Live_App");
    }
    BackendDependency& dependency = BackendDependency::Instance();
    if (dependency.IsReady()) {
        InitializeDatabse();
    } else {
        readyToken = dependency.OnDependencySuccess.Subscribe(*this, [this] { InitializeDatabse(); });
    }
    StartTask(ResendLoop());
}

void DatabaseController::InitializeDatabse() {
    if (database != nullptr || backend == nullptr) {
        return;
    }
    database = &backend->Database();
    // Writes stored by an earlier run may be waiting. With nobody signed in yet this sends
    // nothing, and they are left to LoadUserData or the resend loop.
    SendQueuedWrites();
}

bool DatabaseController::HasConnection() const { return backend != nullptr && backend->Network().HasConnection(); }

CloudWriteQueue& DatabaseController::WriteQueue() const {
    // Built on first use, so that store can be set after construction. Queue() comes through here
    // too, which is why a const method fills the member.
    if (!queue) {
        queue = std::make_unique<CloudWriteQueue>(store);
    }
    return *queue;
}

const CloudWriteQueue& DatabaseController::Queue() const { return WriteQueue(); }

std::string DatabaseController::OwnUid() const {
    AuthController* auth = AuthController::TryInstance();
    return auth != nullptr && auth->User ? auth->User->uid : std::string();
}

// Answers the account that new entries are queued for: the one signed in, or else the last one
// recorded in the store. It also records the signed-in uid, and SendQueue and LoadUserData call it
// for that effect alone.
std::string DatabaseController::QueueUid() {
    std::string uid = OwnUid();
    if (store == nullptr) {
        return uid;
    }
    if (!uid.empty()) {
        if (store->GetString(kLastUidKey) != uid) {
            store->SetString(kLastUidKey, uid);
        }
        return uid;
    }
    return store->GetString(kLastUidKey);
}

bool DatabaseController::InGameScene() const {
    Scene* current = Scene::Current();
    return current != nullptr && current->name() == kGameScene;
}

void DatabaseController::SetLocalTrees(float trees) {
    if (store == nullptr) {
        return;
    }
    store->SetFloat(kTreeCountKey, trees);
    // The fraction is kept on its own as well: a count of 2.7 stores a progress of about 0.7.
    store->SetFloat(kProgressKey, trees - std::trunc(trees));
}

void DatabaseController::SendQueuedWrites() {
    if (sending || database == nullptr || !HasConnection() || WriteQueue().empty() || OwnUid().empty()) {
        return;
    }
    // Raised before the task starts, so that no second sender can send the same front entry. A
    // running sender reads the queue afresh each round and so picks up entries added meanwhile.
    sending = true;
    StartTask(SendQueue());
}

Task DatabaseController::SendQueue() {
    // Clears sending on each co_return below; left true, it would keep SendQueuedWrites from ever
    // starting another sender.
    SendingFlag flag{sending};
    QueueUid();
    while (database != nullptr && !WriteQueue().empty()) {
        std::string uid = OwnUid();
        if (uid.empty()) {
            co_return;
        }
        // A copy, not a reference: entries may be added or removed during the co_await, which can
        // move the vector's storage.
        CloudWrite entry = WriteQueue().Entries().front();
        // An entry of no account goes out under the present one. One made for a different account
        // is dropped, so that its values never land in this player's record.
        if (!entry.uid.empty() && entry.uid != uid) {
            Log::Get().warn("A queued cloud write of {0} was made for another account and is dropped", entry.path);
            WriteQueue().Remove(entry.seq);
            continue;
        }
        std::string path = CloudWriteQueue::PathFor(entry, uid);
        std::string error;
        if (entry.kind == CloudWrite::Kind::Set) {
            auto request = database->Set(path, entry.value);
            co_await WaitForAnswer(request);
            error = request->error();
        } else {
            // The same id goes out with each retry, so that an addition whose answer was lost can
            // be told from a new one.
            auto request = database->Increment(path, entry.by, entry.id);
            co_await WaitForAnswer(request);
            error = request->error();
            if (request->ok() && path == kWorldTotalPath && store != nullptr) {
                // The total before this addition; the next read of the total brings it up to date.
                store->SetFloat(kTotalTreeCountKey, static_cast<float>(request->value().before));
            }
        }
        if (error.empty()) {
            // A later write of the path may have taken this one's place meanwhile; it stays queued.
            WriteQueue().Remove(entry.seq);
            continue;
        }
        if (RefusedForGood(error)) {
            Log::Get().warn("A queued cloud write of {0} was refused and is dropped: {1}", path, error);
            WriteQueue().Remove(entry.seq);
            continue;
        }
        Log::Get().warn(kTaskFailed, error);
        // The entry stays at the front, so nothing behind it overtakes it, and a later round of
        // the resend loop starts with it again.
        co_return;
    }
}

Task DatabaseController::ResendLoop() {
    while (true) {
        co_await Wait(kResendSeconds);
        BackendDependency* dependency = BackendDependency::TryInstance();
        // Only a check that has ended without success is repeated; one still running is left to
        // finish. A success raises the event that leads to InitializeDatabse, which binds the
        // database.
        if (database == nullptr && !WriteQueue().empty() && HasConnection() && dependency != nullptr &&
            dependency->IsChecked() && !dependency->IsReady()) {
            // The backend could not be reached at start-up; writes wait, so it is asked again.
            co_await dependency->CheckDependency();
        }
        SendQueuedWrites();
    }
}

// Ends when the entry has left the queue, was replaced by a newer write, or the sender has
// stopped. Returning is therefore no proof of delivery: offline no sender starts, and the wait is
// over with the entry still queued.
Task DatabaseController::Deliver(std::uint64_t seq) {
    SendQueuedWrites();
    auto settled = WaitUntil([this, seq] { return !sending || !WriteQueue().Holds(seq); });
    co_await settled;
}

// Waits for the sender's whole run. Entries can remain after an error, which is why LoadUserData
// asks HoldsFor afterwards.
Task DatabaseController::QueueIdle() {
    SendQueuedWrites();
    auto idle = WaitUntil([this] { return !sending; });
    co_await idle;
}

// Outside the game scene every path ends in LoadGame, so that a failed read does not stop the
// start-up. Inside it, failures and existing records return without loading the game again.
Task DatabaseController::LoadUserData() {
    std::string uid = OwnUid();
    if (database == nullptr || uid.empty()) {
        Log::Get().warn(kTaskFailed, database == nullptr ? "the database is not ready" : "nobody signed in");
        if (!InGameScene()) {
            co_await LoadGame();
        }
        co_return;
    }
    QueueUid();
    // What this device wrote while the cloud could not be reached goes first, so that the record
    // read below already holds it.
    co_await QueueIdle();
    // Noted before the record is requested. With 12 trees here, 10 in the cloud and the write of
    // 12 still waiting, this flag keeps the 12.
    bool deviceAhead = WriteQueue().HoldsFor(uid);

    auto request = database->Get("users/" + uid);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        if (!InGameScene()) {
            co_await LoadGame();
        }
        co_return;
    }
    const nlohmann::json& record = request->value().value;
    float trees = store != nullptr ? store->GetFloat(kTreeCountKey, 0.0f) : 0.0f;
    std::string displayName = AuthController::TryInstance() != nullptr ? AuthController::Instance().UserName() : "";

    if (record.is_object() && !record.empty()) {
        auto cloudTrees = record.find("totaltrees");
        if (deviceAhead) {
            // Writes of this device could not be sent yet: its count is newer than the cloud's.
            Log::Get().info("The device's tree count is kept: {0} cloud writes still wait", WriteQueue().size());
        } else if (cloudTrees != record.end() && cloudTrees->is_number()) {
            trees = cloudTrees->get<float>();
            SetLocalTrees(trees);
        }
        // A record first made by queued writes has only what they wrote.
        if (!record.contains("name")) {
            co_await SetUsername(displayName);
        }
        if (!record.contains("Boost")) {
            co_await SetBoostReward(uid, 0);
        }
        if (InGameScene()) {
            if (GameManager* hub = GameManager::TryInstance()) {
                hub->UpdateTreeText();
            }
            // True from one whole tree on: 1.0 gives 100 and unlocks the badge, 0.5 gives 50 and
            // does not.
            if (trees * 100.0f >= 100.0f && unlockBadge) {
                unlockBadge(Badge::GreenShield);
            }
            co_return;
        }
        co_await LoadGame();
        co_return;
    }

    // The account has no record yet, so the device's count starts it. The cloud gets whole trees
    // only: 2.7 stays on the device and 2 is sent.
    SetLocalTrees(trees);
    co_await SetUsername(displayName);
    co_await SetTreeCount(std::trunc(trees), uid);
    co_await SetBoostReward(uid, 0);
    co_await LoadGame();
}

Task DatabaseController::SetUsername(std::string username) {
    std::string uid = OwnUid();
    if (uid.empty()) {
        Log::Get().warn(kTaskFailed, "nobody signed in");
        co_return;
    }
    // A generated name is also set at the sign-in service, so that the account and its record
    // carry the same one.
    if (username.empty()) {
        username = AuthController::GeneratedName(uid);
        co_await AuthController::Instance().UpdateUserProfile(username);
    }
    std::uint64_t seq = WriteQueue().Set(QueueUid(), UserPath(uid, "name"), username);
    co_await Deliver(seq);
}

Task DatabaseController::SetTreeCount(float treecount, std::string userID) {
    // JSON has no NaN or infinity, and the stored queue would hold null in their place, so they
    // are stopped before queuing.
    if (!std::isfinite(treecount) || treecount < 0.0f) {
        Log::Get().warn(kTaskFailed, "a tree count must be a number of at least 0");
        co_return;
    }
    std::string account = QueueUid();
    // The path names the given user, else the account the entry is queued for, else the
    // placeholder that PathFor fills in when the entry is sent. A device that never had an account
    // thus queues "users/$uid/totaltrees".
    std::string owner = !userID.empty() ? userID : !account.empty() ? account : CloudWriteQueue::kOwnUid;
    std::uint64_t seq = WriteQueue().Set(account, UserPath(owner, "totaltrees"), treecount);
    co_await Deliver(seq);
}

Task DatabaseController::SetBoostReward(std::string userID, int reward) {
    // Not queued: the count is raised by other players meanwhile, and a late write would erase that.
    if (!HasConnection() || database == nullptr || userID.empty()) {
        co_return;
    }
    auto request = database->Set(UserPath(userID, "Boost"), reward);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
    }
}

Task DatabaseController::SetSharedUserData(std::string userID) {
    std::string uid = OwnUid();
    if (!HasConnection() || database == nullptr || uid.empty() || userID.empty()) {
        co_return;
    }
    // The signed-in uid is a key below the other user's "Shared ID", so sharing with the same user
    // again rewrites one entry and adds no second.
    auto request = database->Set(UserPath(userID, "Shared ID") + "/" + uid, "");
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
    }
}

Task DatabaseController::AddTreeCount(int treecount) {
    if (treecount <= 0) {
        // The server takes an account's trees out of the total itself when the account is deleted.
        Log::Get().warn(kTaskFailed, "the world total only grows, by whole trees");
        co_return;
    }
    // Queued as an addition and not as a new total, so that trees other players add meanwhile are
    // kept.
    std::uint64_t seq = WriteQueue().Increment(QueueUid(), kWorldTotalPath, treecount);
    co_await Deliver(seq);
}

void DatabaseController::SetTreesInTreeTable(int treecount) {
    if (!HasConnection() || database == nullptr) {
        return;
    }
    database->Set(kWorldTotalPath, treecount);
}

Task DatabaseController::GetTreeCount(std::function<void()> cb) {
    if (!HasConnection()) {
        // Without a connection the callback still runs, with the cached total unchanged. A read
        // that fails or finds no usable number ends without it.
        if (cb) cb();
        co_return;
    }
    // The world total is public: it is read before the sign-in has made the database ready.
    RealtimeDatabase* reader = database != nullptr ? database : (backend != nullptr ? &backend->Database() : nullptr);
    if (reader == nullptr) {
        co_return;
    }
    auto request = reader->Get(kWorldTotalPath);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn("Failed to register task with {0} ", request->error());
        co_return;
    }
    const nlohmann::json& value = request->value().value;
    if (value.is_null()) {
        co_return;
    }
    std::optional<float> total = TreeTotal(value);
    if (!total) {
        Log::Get().warn("The world tree total {0} is not a number; the cached one stays", value.dump());
        co_return;
    }
    if (store != nullptr) {
        store->SetFloat(kTotalTreeCountKey, static_cast<float>(TruncToInt(*total)));
    }
    if (cb) cb();
}

Task DatabaseController::GetLeaderboardData(std::function<void()> OnSucess,
                                            std::function<void(const std::vector<DataChild>&)> OnGetUserData,
                                            std::function<void()> OnFail) {
    // Here none of the three callbacks runs; OnFail is for a query that was sent and failed.
    if (!HasConnection() || database == nullptr) {
        co_return;
    }
    auto request = database->QueryLimitToLast("users", "totaltrees", kLeaderboardSize);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        if (OnFail) OnFail();
        co_return;
    }
    if (OnGetUserData) OnGetUserData(request->value());
    if (OnSucess) OnSucess();
}

Task DatabaseController::GetLeaderboardPlayerIndex(std::function<void(int)> OnGetUserData) {
    std::string uid = OwnUid();
    if (!HasConnection() || database == nullptr || uid.empty()) {
        co_return;
    }
    // The device's own count is compared, so trees whose write is still queued already count
    // towards the place.
    double trees = store != nullptr ? static_cast<double>(store->GetFloat(kTreeCountKey, 0.0f)) : 0.0;
    auto request = database->QueryCountFrom("users", "totaltrees", trees, uid);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        co_return;
    }
    if (OnGetUserData) OnGetUserData(static_cast<int>(request->value()));
}

Task DatabaseController::DeleteUserFromDb() {
    std::string uid = OwnUid();
    if (!HasConnection() || database == nullptr || uid.empty()) {
        co_return;
    }
    auto request = database->Remove("users/" + uid);
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        co_return;
    }
    // Sent now, they would make the record again.
    WriteQueue().RemoveFor(uid);
}

Task DatabaseController::LoadGame() { co_await LoginController::Instance().LoadGame(); }

Task DatabaseController::EarnReward(std::string userId) {
    if (!HasConnection() || database == nullptr || userId.empty()) {
        co_return;
    }
    // A transaction lets two players reward the same user at once and both count: 3 becomes 4,
    // then 5. A missing or non-integer count makes the function answer nothing, and without a
    // commit no "Shared ID" entry is written either.
    auto request = database->RunTransaction(
        UserPath(userId, "Boost"), [](const nlohmann::json& current) -> std::optional<nlohmann::json> {
            if (!current.is_number_integer()) {
                return std::nullopt;
            }
            return current.get<std::int64_t>() + 1;
        });
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        co_return;
    }
    if (!request->value().committed) {
        co_return;
    }
    co_await SetSharedUserData(userId);
}

Task DatabaseController::CheckForBoostReward(std::function<void()> callBack) {
    std::string uid = OwnUid();
    if (!HasConnection() || database == nullptr || uid.empty()) {
        co_return;
    }
    // The count the committed run of the function found; the function may run again after a conflict.
    auto claimed = std::make_shared<std::int64_t>(0);
    // Reading the count and setting it to 0 in one transaction means that a reward added at the
    // same moment is either claimed now or left for the next call.
    auto request = database->RunTransaction(
        UserPath(uid, "Boost"), [claimed](const nlohmann::json& current) -> std::optional<nlohmann::json> {
            // A run that finds nothing resets the count, so that a number left by an earlier,
            // conflicting run is not paid out.
            if (!current.is_number_integer() || current.get<std::int64_t>() <= 0) {
                *claimed = 0;
                return std::nullopt;
            }
            *claimed = current.get<std::int64_t>();
            return 0;
        });
    co_await WaitForAnswer(request);
    if (!request->ok()) {
        Log::Get().warn(kTaskFailed, request->error());
        co_return;
    }
    if (!request->value().committed || *claimed <= 0) {
        co_return;
    }
    int rewards = static_cast<int>(*claimed);
    // A claim of 3 raises the referral total by 3 and runs the callback three times; the callback
    // does not depend on the hub being there.
    if (GameManager* hub = GameManager::TryInstance()) {
        hub->SetTotalReferal(hub->TotalReferal() + rewards);
    }
    for (int i = 0; i < rewards; ++i) {
        if (callBack) callBack();
    }
}

void DatabaseController::UpdateTreeCount(float tree) {
    // With nobody signed in the write waits for the account last signed in here (or, on a device
    // that never had one, for the first account that signs in).
    StartTask(SetTreeCount(tree, OwnUid()));
}
