#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Random.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"
#include "platform/engine/Template.h"
#include "platform/engine/WeakRef.h"

// The flying-coin effect that pays an amount of fruit: coins burst out around the pool's own
// position and fly to a target, each paying its share when it lands.
class CoinItemPool : public Singleton<CoinItemPool> {
public:
    // Pool names of the two kinds of coin.
    static constexpr const char* kFruitCoin = "FruitCoin";
    static constexpr const char* kTreeCoin = "TreeCoin";

    // Designer settings, wired by the scene builder.
    float randomRadius = 0.0f;
    float spawnDeltaTime = 0.0f;
    Node* coinParent = nullptr;
    // Each makes one coin carrying a CoinItem.
    Template coinTemplate;
    Template treeCoin;
    // Where the scatter is drawn from; null draws from a source of the pool's own.
    Random* random = nullptr;

    void Awake() override;

    // Flies totalFruit coins (at least one) to target, one every spawnDeltaTime, paying cash in
    // all once every coin has landed; cash 0 only animates. onPaid hears each share as it is paid.
    void Pool(const Node& target, double cash, bool isTreeCoin, int totalFruit,
              std::function<void(double)> onPaid = {});

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task Spawn(WeakRef<const Node> target, Vec2 lastTarget, double cash, bool isTreeCoin, int totalFruit,
               std::function<void(double)> onPaid);
    Random& Source();

    std::unique_ptr<Random> ownRandom;
};
