/*
 * Books tree rewards in the preference store and passes them on to the cloud callbacks, the
 * tracking, the header and the badge. UpdateTree adds a reward to both the player's count and the
 * running fraction, then takes whole trees out of the fraction. The values are read back from the
 * store at each step, so without a store they stay 0 and no whole tree is handed on. The stored
 * world total is left alone by a reward.
 */
#include "world/TreeController.h"

#include <algorithm>
#include <cmath>

#include "economy/Rounding.h"
#include "hub/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/store/PreferenceStore.h"
#include "rewards/CoinItemPool.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kTreeCountKey = "TreeCount";
constexpr const char* kTotalTreeCountKey = "totalTreeCount";
constexpr const char* kProgressKey = "progress";
constexpr const char* kTreeCoinsEarned = "Tree_Coins";
constexpr const char* kRealTreesEarned = "real_tree_count";

}  // namespace

void TreeController::Awake() { KeepFirstInstance(); }

float TreeController::treeCount() const { return Read(kTreeCountKey); }

void TreeController::SetTreeCount(float value) { Write(kTreeCountKey, value); }

float TreeController::totalTreeCount() const { return Read(kTotalTreeCountKey); }

void TreeController::SetTotalTreeCount(float value) { Write(kTotalTreeCountKey, value); }

float TreeController::progress() const { return Read(kProgressKey); }

void TreeController::SetProgress(float value) { Write(kProgressKey, value); }

void TreeController::UpdateTree(float addtreeCount) {
    // NaN, infinite and negative rewards stop here, before they can spoil the stored sums. Zero
    // passes and changes neither sum.
    if (!std::isfinite(addtreeCount) || addtreeCount < 0.0f) {
        Log::Get().error("A tree reward of {0} trees is not a reward; the tree counter stays as it was", addtreeCount);
        return;
    }
    SetTreeCount(treeCount() + addtreeCount);
    SetProgress(progress() + addtreeCount);

    if (updateTreeCount) {
        updateTreeCount(treeCount());
    }
    // Fractions of a coin are cut off: 0.5 trees give 50 coins, while 0.005 trees give none,
    // though the sums above still grow by it.
    int coins = TruncToInt(addtreeCount * kCoinsPerTree);
    Tracking* tracking = Tracking::TryInstance();
    if (tracking != nullptr) {
        tracking->CurrencyEarnEvent(kTreeCoinsEarned, coins);
    }

    // Progress 0.75 plus a reward of 0.5 makes 1.25: one whole tree is handed on and 0.25 stays
    // for the next reward.
    int wholeTrees = TruncToInt(progress());
    if (wholeTrees >= 1) {
        if (addTreeCount) {
            addTreeCount(wholeTrees);
        }
        if (tracking != nullptr) {
            tracking->CurrencyEarnEvent(kRealTreesEarned, wholeTrees);
        }
    }
    // Only the fraction stays, whether or not the whole trees reached the cloud.
    SetProgress(progress() - static_cast<float>(wholeTrees));

    GameManager* hub = GameManager::TryInstance();
    // Without the hub the reward is already booked; just the header text, the flying coins and the
    // badge are skipped.
    if (hub == nullptr) {
        return;
    }
    hub->UpdateTreeText();
    CoinAnimation(std::min(coins, kMaxFlyingCoins));
    // True from one full tree on, so the badge is handed over again at each later reward, and
    // unlockBadge must accept repeats.
    if (treeCount() * kCoinsPerTree >= kCoinsPerTree && unlockBadge) {
        unlockBadge(Badge::GreenShield);
    }
}

void TreeController::CoinAnimation(int coin) {
    CoinItemPool* pool = CoinItemPool::TryInstance();
    // A reward worth less than one coin arrives here as 0 and flies nothing.
    if (pool == nullptr || coin <= 0) {
        return;
    }
    const Node* target = scene() ? scene()->FindNode(kTreeCoinTarget) : nullptr;
    if (target == nullptr) {
        Log::Get().warn("The scene has no \"{0}\"; the tree coins do not fly", kTreeCoinTarget);
        return;
    }
    pool->Pool(*target, 0.0, true, coin);
}

float TreeController::Read(const char* key) const { return store != nullptr ? store->GetFloat(key, 0.0f) : 0.0f; }

void TreeController::Write(const char* key, float value) {
    if (store != nullptr) {
        store->SetFloat(key, value);
    }
}

void TreeController::RequiredFields(Wiring& wiring) const { wiring.Need("store", store); }
