#pragma once

#include <functional>

#include "economy/Enums.h"
#include "platform/engine/Singleton.h"

class PreferenceStore;

// The player's tree counter: every tree reward of the game goes through UpdateTree, which keeps
// the player's own count, the fraction of a tree not yet planted, and hands each whole tree to
// the world total. The three values live in the preference store, outside the save record.
class TreeController : public Singleton<TreeController> {
public:
    // One tree is shown as this many tree coins.
    static constexpr float kCoinsPerTree = 100.0f;
    // At most this many tree-coin icons fly for one reward.
    static constexpr int kMaxFlyingCoins = 10;
    // Where the icons land; found by name, as the header makes it.
    static constexpr const char* kTreeCoinTarget = "TopBar_TreeCoin";

    PreferenceStore* store = nullptr;
    // Writes the player's tree count to the cloud.
    std::function<void(float)> updateTreeCount;
    // Adds whole trees to the world total in the cloud.
    std::function<void(int)> addTreeCount;
    // Unlocks a badge of the badge board.
    std::function<void(Badge)> unlockBadge;

    void Awake() override;

    // The player's own trees, fractions included.
    float treeCount() const;
    void SetTreeCount(float value);
    // The world total as last read from the cloud.
    float totalTreeCount() const;
    void SetTotalTreeCount(float value);
    // The fraction of a tree earned but not yet added to the world total.
    float progress() const;
    void SetProgress(float value);

    // Adds a tree reward of addtreeCount trees.
    void UpdateTree(float addtreeCount);
    // Flies that many tree-coin icons to the header's tree-coin counter.
    void CoinAnimation(int coin);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    float Read(const char* key) const;
    void Write(const char* key, float value);
};
