/*
 * Runs the hub of the playing scene: it edits the record held by DataManager, writes the changed
 * figures into the screen's texts and informs listeners through events. Start takes a pointer to
 * that record, so SetCash, SetDiamond, IdleCashCompute and UnlockKitchen, which use it unchecked,
 * must not run earlier. Profiles are found through ids kept in profileIds, which runs parallel to
 * the world's profile list. Tree counts, progress and referrals come from the preference store
 * instead of the record.
 */
#include "hub/GameManager.h"

#include <algorithm>

#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "economy/Rounding.h"
#include "hub/DataManager.h"
#include "platform/backend/Backend.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TaskWaits.h"
#include "platform/engine/Text.h"
#include "platform/engine/TweenManager.h"
#include "platform/store/PreferenceStore.h"
#include "shell/Notification.h"
#include "shell/RemoteConfig.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

constexpr int kTargetFrameRate = 60;
constexpr int kManagerStep = 5;
constexpr int kStepFiveCrystals = 2;
constexpr int kMaxFlyingCrystals = 10;
constexpr double kCrystalGrowSeconds = 0.3;
constexpr double kCrystalFlightSeconds = 0.5;
constexpr double kCrystalInterval = 0.1;
// Longer than growth and flight together, 0.3 + 0.5 = 0.8 seconds, so the last crystal has landed
// before the final figure is written.
constexpr double kCrystalSettleSeconds = 1.0;
constexpr float kToucanBaseSeconds = 9.0f;
constexpr float kToucanSpeedUp = 0.05f;
// Branch counts at which the tree shows more of the game.
constexpr int kMapFromBranches = 5;
// These limits are compared with >, so the map appears from the sixth branch, spin and share from
// the second, and toucans from the third.
constexpr int kSpinAndShareFromBranches = 1;
constexpr int kToucansFromBranches = 2;

// Preference entries read or owned by the hub.
constexpr const char* kOnBoardingKey = "OnBoardingScreen";
constexpr const char* kTotalReferalKey = "TotalReferal";
constexpr const char* kTreeCountKey = "TreeCount";
constexpr const char* kProgressKey = "progress";
constexpr const char* kTotalTreeCountKey = "totalTreeCount";

void PlaySound(const std::string& clip) {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(clip);
    }
}

}  // namespace

void GameManager::Awake() {
    if (SceneManager* manager = scene()->manager()) {
        manager->targetFrameRate = kTargetFrameRate;
    }
}

void GameManager::Start() {
    // The entry is written as soon as the screen is shown, so later starts skip it.
    if (store != nullptr && store->GetInt(kOnBoardingKey, 0) == 0) {
        SetShown(OnBoardingScreen, true);
        store->SetInt(kOnBoardingKey, 1);
    }
    // This is the address of DataManager's own record, not a copy, so changes made here are what
    // SaveDatabase writes. DataManager must have loaded by now, which it does in Awake.
    database = &DataManager::Instance().database;
    if (database->targetRestaurant < 0 ||
        static_cast<std::size_t>(database->targetRestaurant) >= database->restaurant.size()) {
        Log::Get().critical("The saved game names world {0} of {1}; the tree cannot be built",
                            database->targetRestaurant, database->restaurant.size());
        return;
    }
    // Ids are not taken from the profiles: each start numbers them anew in list order. The counter
    // only rises, so the id of a removed profile is not handed out again while this hub lives.
    profileIds.clear();
    for (std::size_t i = 0; i < World().profile.size(); ++i) {
        profileIds.push_back(++lastProfileId);
    }
    UpdateTreeText();
    UpdateTotalTreeCount();

    WriteDiamond(database->diamond);
    GameUtilities::String::ToText(mainScreenCash, GameUtilities::Currencies::Convert(database->cash));
    GameUtilities::String::ToText(idleCashText, GameUtilities::Currencies::Convert(World().idleCash) + "/s");

    // Raised only once the record, the ids and the texts are ready, so a listener may already call
    // Kitchen or Profile.
    onStart.Invoke();
    RevealFeatures(BranchCount());

    onCashChange.Invoke(database->cash);
    Tracking::Instance().ScreenVisit("MainScreen", "Activity");
    CheckForCrystalReward();
    onBranchCountChange.Invoke(BranchCount());
    if (treeProgress != nullptr && store != nullptr) {
        treeProgress->fillAmount = store->GetFloat(kProgressKey, 0.0f);
    }
}

void GameManager::RequiredFields(Wiring& wiring) const {
    wiring.Need("mainScreenCash", mainScreenCash)
        .Need("mainScreenDiamond", mainScreenDiamond)
        .Need("idleCashText", idleCashText)
        .Need("treeCountText", treeCountText)
        .Need("realtreeCountText", realtreeCountText)
        .Need("treeProgress", treeProgress)
        .Need("infoScreenTreeCountText", infoScreenTreeCountText)
        .Need("configuration", configuration)
        .Need("honeyCrystal", static_cast<bool>(honeyCrystal))
        .Need("crystalLayer", crystalLayer)
        .Need("crystalTarget", crystalTarget)
        .Need("ShareButton", ShareButton)
        .Need("SpinButton", SpinButton)
        .Need("MapButton", MapButton)
        .Need("OnBoardingScreen", OnBoardingScreen)
        .Need("store", store)
        .Need("managedThroughput", static_cast<bool>(managedThroughput));
}

// Does no check of its own; callers need a state in which HasWorld is true.
Restaurant& GameManager::World() { return database->restaurant[static_cast<std::size_t>(database->targetRestaurant)]; }

// The pointer leads into the branch vector, and the push_back in UnlockKitchen may move its
// elements. Fetch it again after an unlock instead of keeping it.
KitchenData* GameManager::Kitchen(int floor) {
    if (floor < 0 || floor >= BranchCount()) {
        return nullptr;
    }
    return &World().kitchen[static_cast<std::size_t>(floor)];
}

int GameManager::BranchCount() const {
    if (!HasWorld()) {
        return 0;
    }
    return static_cast<int>(database->restaurant[static_cast<std::size_t>(database->targetRestaurant)].kitchen.size());
}

// False until Start has taken the record, and also when the target index lies outside the list.
// BranchCount builds on this and gives 0 in both cases.
bool GameManager::HasWorld() const {
    return database != nullptr && database->targetRestaurant >= 0 &&
           static_cast<std::size_t>(database->targetRestaurant) < database->restaurant.size();
}

ManagerProfile* GameManager::Profile(int id) {
    if (!HasWorld() || id <= 0) {
        return nullptr;
    }
    std::vector<ManagerProfile>& profiles = World().profile;
    // An id is resolved by its position, so lists of different length could lead to the wrong
    // profile; nullptr is returned instead. With ids 4, 5, 7, id 7 stands at position 2 and yields
    // the third profile. The pointer holds only until a profile is added or removed.
    if (profiles.size() != profileIds.size()) {
        Log::Get().error("The world holds {0} fairies but the hub knows {1}; fairies are added and removed through the hub",
                         profiles.size(), profileIds.size());
        return nullptr;
    }
    auto found = std::find(profileIds.begin(), profileIds.end(), id);
    return found == profileIds.end() ? nullptr : &profiles[static_cast<std::size_t>(found - profileIds.begin())];
}

int GameManager::ProfileId(std::size_t index) const { return index < profileIds.size() ? profileIds[index] : 0; }

int GameManager::AddProfile(const ManagerProfile& profile) {
    if (!HasWorld()) {
        Log::Get().error("A fairy was added before the hub started; it is left out");
        return 0;
    }
    // Both lists must grow together and at the end, or the positions Profile relies on no longer
    // match.
    World().profile.push_back(profile);
    profileIds.push_back(++lastProfileId);
    return lastProfileId;
}

bool GameManager::RemoveProfile(int id) {
    auto found = std::find(profileIds.begin(), profileIds.end(), id);
    if (!HasWorld() || found == profileIds.end()) {
        return false;
    }
    // The position is taken before either list shrinks, then erased from both. Removing 5 from ids
    // 4, 5, 7 leaves 4, 7, so id 7 still finds its own profile, now at position 1.
    std::size_t index = static_cast<std::size_t>(found - profileIds.begin());
    std::vector<ManagerProfile>& profiles = World().profile;
    if (index < profiles.size()) {
        profiles.erase(profiles.begin() + static_cast<std::ptrdiff_t>(index));
    }
    profileIds.erase(found);
    return true;
}

void GameManager::RevealFeatures(int count) {
    if (count > kMapFromBranches) {
        ActivateMap();
    }
    if (count > kSpinAndShareFromBranches) {
        SetShown(SpinButton, true);
        SetShown(ShareButton, true);
    }
}

// cash is a change, not a new balance; a negative value spends. Nothing here stops the balance
// from falling below zero, so the caller checks the price first.
void GameManager::SetCash(double cash) {
    database->cash += cash;
    GameUtilities::String::ToText(mainScreenCash, GameUtilities::Currencies::Convert(database->cash));
    onCashChange.Invoke(database->cash);
    ShowStepFiveHint(database->cash > 0.0);
}

// diamond is a change too. The record is updated at once and only the display lags: with 3 held, a
// gain of 5 makes the record 8 immediately while the text counts from 4 to 8. A loss is shown
// without animation.
void GameManager::SetDiamond(int diamond) {
    int old = database->diamond;
    database->diamond = old + diamond;
    ShowStepFiveHint(true);
    if (diamond > 0) {
        StartTask(SetDiamondAnimation(diamond, old));
    } else {
        WriteDiamond(database->diamond);
    }
}

int GameManager::GetDiamond() const { return database->diamond; }

// The hint is due while step 5 is open, fruit prices are off, at least two crystals are held and a
// branch exists. It is raised again at each later change of cash or crystals until the step is
// recorded, so listeners must accept repeats.
void GameManager::ShowStepFiveHint(bool fruitAllows) {
    if (IsDoneTutorial(kManagerStep) || IsShowFruitPrice()) {
        return;
    }
    if (database->diamond < kStepFiveCrystals || !fruitAllows || BranchCount() == 0) {
        return;
    }
    onManagerStepDue.Invoke();
}

void GameManager::WriteDiamond(int shown) { GameUtilities::String::ToText(mainScreenDiamond, std::to_string(shown)); }

Task GameManager::SetDiamondAnimation(int diamond, int old) {
    // Held weakly: the layer or the icon may go away while crystals are still to come.
    WeakRef<Node> canvas(crystalLayer);
    WeakRef<Node> target(crystalTarget);
    int length = std::min(diamond, kMaxFlyingCrystals);
    // Integer division drops the remainder. A gain of 25 on 100 sends 10 crystals with a step of
    // 2, counting 102, 104 and so on; the last would show 120, so it writes the record's 125
    // instead. Gains below 10 give step 0, which is raised to 1 below.
    int step = diamond / kMaxFlyingCrystals;
    int shown = old;
    PlaySound("Collect");
    for (int i = 0; i < length; ++i) {
        shown = static_cast<int>(static_cast<float>(std::max(step, 1)) + static_cast<float>(shown));
        // Looked up anew in each round because the layer may vanish during a wait. Without it no
        // crystal is made, but the waits go on and the final figure still appears.
        Node* parent = canvas.Get();
        if (Node* crystal = parent && honeyCrystal ? honeyCrystal.Instantiate(*parent) : nullptr) {
            FlyCrystal(*crystal, target.Get(), shown, i == length - 1);
        }
        co_await Wait(kCrystalInterval);
    }
    co_await Wait(kCrystalSettleSeconds);
    // Reads the record instead of adding up old and diamond, since other gains or losses may have
    // come in during the waits.
    WriteDiamond(database->diamond);
}

// Two stages: the crystal first grows to full size, and when that completes it shrinks to half
// while moving to the icon. The figure changes on landing, not at launch.
void GameManager::FlyCrystal(Node& crystal, const Node* target, int shown, bool last) {
    TweenManager& tweens = scene()->tweens();
    Node* flying = &crystal;
    WeakRef<const Node> goal(target);
    tweens.Scale(crystal, 1.0f, kCrystalGrowSeconds).SetTarget(flying).OnComplete([this, flying, goal, shown, last] {
        TweenManager& flight = scene()->tweens();
        // If the icon is gone when growing ends, the crystal's own position stays the goal, so it
        // still completes, counts and is destroyed. Otherwise the icon's position is converted
        // into the space of the crystal's parent, the one localPosition uses.
        Vec2 to = flying->localPosition();
        if (const Node* icon = goal.Get(); icon != nullptr && flying->parent() != nullptr) {
            to = flying->parent()->InverseTransformPoint(icon->position());
        }
        flight.Scale(*flying, 0.5f, kCrystalFlightSeconds).SetTarget(flying);
        flight.Move(*flying, to, kCrystalFlightSeconds)
            .SetEase(Ease::InCirc)
            .SetTarget(flying)
            .OnComplete([this, flying, shown, last] {
                WriteDiamond(last ? database->diamond : shown);
                PlaySound("Cash");
                flying->Destroy();
            });
    });
}

// The rate is a percentage of the throughput: 250 at a rate of 10 gives 25, while 25 at 10 gives
// 2.5, which rounds to the even 2. A missing callback, a missing configuration or a throughput
// that is not above zero gives 0.
void GameManager::IdleCashCompute() {
    double idle = 0.0;
    if (double throughput = managedThroughput ? managedThroughput() : 0.0; throughput > 0.0) {
        int rate = configuration ? configuration->general.idleCashRate : 0;
        idle = RoundEven(throughput / 100.0 * rate);
    }
    World().idleCash = idle;
    onIdleCashChange.Invoke(idle);
    GameUtilities::String::ToText(idleCashText, GameUtilities::Currencies::Convert(idle) + "/s");
}

void GameManager::UnlockKitchen() {
    // Taken before the push, the count equals the index of the new branch. The record is added
    // before the event, so listeners can already find it with Kitchen(floor).
    int floor = BranchCount();
    KitchenData record;
    record.level = 1;
    record.floor = floor;
    World().kitchen.push_back(record);
    onKitchenUnlock.Invoke(floor);

    // Now includes the new branch: going from two to three, onKitchenUnlock receives index 2,
    // while the calls below receive the count 3.
    int count = BranchCount();
    Tracking::Instance().LevelUp(count);
    RevealFeatures(count);
    CheckForCrystalReward();
    onBranchCountChange.Invoke(count);
}

void GameManager::CheckForCrystalReward() {
    for (std::size_t i = 0; i < crystalRewards.size(); ++i) {
        // Only the entry at index 2 can show, and only at exactly two branches. The others are
        // hidden on each call, and the third unlock hides this one again.
        SetShown(crystalRewards[i], i == 2 && BranchCount() == 2);
    }
}

void GameManager::UpdateTreeText() {
    float treeCount = store ? store->GetFloat(kTreeCountKey, 0.0f) : 0.0f;
    // The count is shown in hundredths of a tree: 2.5 gives 250 and "2+", while 0.5 gives 50 and
    // leaves the second text empty because no whole tree is reached.
    int coins = TruncToInt(treeCount * 100.0f);
    GameUtilities::String::ToText(treeCountText, std::to_string(coins));
    GameUtilities::String::ToText(realtreeCountText,
                                  coins < 100 ? std::string() : std::to_string(TruncToInt(treeCount)) + "+");
    if (treeProgress != nullptr) {
        treeProgress->fillAmount = store ? store->GetFloat(kProgressKey, 0.0f) : 0.0f;
    }
}

void GameManager::UpdateTotalTreeCount() {
    if (!fetchTotalTreeCount) {
        ShowTotalTreeCount();
        return;
    }
    // The read may outlive this scene: it is run by the cloud's controller, kept across scenes.
    WeakRef<GameManager> self(this);
    // ShowTotalTreeCount reads only the preference entry, so the fetch must have stored the new
    // total there before it calls back. If the hub is gone by then, nothing happens.
    fetchTotalTreeCount([self] {
        if (GameManager* hub = self.Get()) {
            hub->ShowTotalTreeCount();
        }
    });
}

void GameManager::ShowTotalTreeCount() {
    float total = store ? store->GetFloat(kTotalTreeCountKey, 0.0f) : 0.0f;
    GameUtilities::String::ToText(infoScreenTreeCountText, std::to_string(TruncToInt(total)) + " <b>REAL</b> Trees");
}

bool GameManager::IsDoneTutorial(int index) {
    // Goes through DataManager instead of the database pointer, so it also works before Start has
    // set that pointer.
    const std::vector<int>& done = DataManager::Instance().database.tutorialCompleted;
    return std::find(done.begin(), done.end(), index) != done.end();
}

// Does not look for an earlier entry; a step recorded twice lengthens the list but leaves the
// answer of IsDoneTutorial the same.
void GameManager::TutorialDone(int index) { DataManager::Instance().database.tutorialCompleted.push_back(index); }

bool GameManager::IsShowFruitPrice() const {
    return RemoteConfigValues(store).fairyButton() == RemoteConfigValues::kFruits;
}

// cb runs at once, within this call, and only with a connection. A missing backend counts as
// offline, and the player then gets the warning instead.
void GameManager::ShowSponserScreen(std::function<void()> cb) {
    if (backend == nullptr || !backend->Network().HasConnection()) {
        Notification::Instance().Warning("You're offline, try again when back online");
        return;
    }
    if (cb) {
        cb();
    }
}

bool GameManager::IsAllowToFlyToucan() const { return BranchCount() > kToucansFromBranches; }

// Each branch beyond the third takes 5% off what is left: 9 seconds up to three branches, 8.55 at
// four, 8.1225 at five. As the cuts compound, the time shrinks ever more slowly.
float GameManager::toucanTime() const {
    float time = kToucanBaseSeconds;
    for (int branch = 3; branch < BranchCount(); ++branch) {
        time = time - time * kToucanSpeedUp;
    }
    return time;
}

int GameManager::TotalReferal() const { return store ? store->GetInt(kTotalReferalKey, 0) : 0; }

// value replaces the stored total, unlike the changes SetCash and SetDiamond take. Listeners are
// told even without a store, though TotalReferal then still gives 0.
void GameManager::SetTotalReferal(int value) {
    if (store != nullptr) {
        store->SetInt(kTotalReferalKey, value);
    }
    onTotalReferalChange.Invoke(value);
}

void GameManager::ActivateMap() { SetShown(MapButton, true); }

void GameManager::ClickOnMap() { Tracking::Instance().SimpleEvent("Disabled_Map"); }

// Reports the text as the player sees it, such as 1.5K, not the exact amount; an unwired counter
// is reported as an empty text.
void GameManager::ReportCounter(const char* counterName, const Text* counter) {
    Tracking::Instance().InteractionEvent("StickyHeaderClick", counterName, counter ? counter->text : std::string());
}

void GameManager::SendTreeCountEvent() { ReportCounter("TreeCounterCounter", treeCountText); }

void GameManager::SendIdleCashEvent() { ReportCounter("IdleRateCounter", idleCashText); }

void GameManager::SendCrystalEvent() { ReportCounter("HoneyCrystalsCounter", mainScreenDiamond); }

void GameManager::SendFruitsEvent() { ReportCounter("FruitsCounter", mainScreenCash); }
