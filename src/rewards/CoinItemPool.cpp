/*
 * Splits an amount of fruit over a burst of coins. Pool starts a Spawn task, which launches the
 * coins one after another and gives each its share, and the payment itself happens in CoinItem
 * when a coin lands. If no coin can be made, Spawn pays that share directly, so the amount still
 * comes out whole.
 */
#include "rewards/CoinItemPool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "economy/Rounding.h"
#include "hub/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Random.h"
#include "platform/engine/TaskWaits.h"
#include "rewards/CoinItem.h"
#include "rewards/ObjectPool.h"
#include "shell/SoundManager.h"

namespace {

constexpr const char* kStartSound = "Collect";

}  // namespace

void CoinItemPool::Awake() { KeepFirstInstance(); }

void CoinItemPool::Pool(const Node& target, double cash, bool isTreeCoin, int totalFruit,
                        std::function<void(double)> onPaid) {
    SoundManager::Instance().Play(kStartSound);
    // The target is held weakly with its position beside it, since it may go away while coins are
    // still being launched. At least one coin keeps the division in Spawn off zero.
    StartTask(Spawn(WeakRef<const Node>(&target), target.position(), cash, isTreeCoin,
                    std::max(1, totalFruit), std::move(onPaid)));
}

Task CoinItemPool::Spawn(WeakRef<const Node> target, Vec2 lastTarget, double cash, bool isTreeCoin, int totalFruit,
                         std::function<void(double)> onPaid) {
    const Template& templ = isTreeCoin ? treeCoin : coinTemplate;
    const char* name = isTreeCoin ? kTreeCoin : kFruitCoin;
    // Each coin pays its rounded share but never more than is left, the last one the rest: exactly the amount.
    double share = RoundEven(cash / totalFruit);
    double left = cash;
    for (int i = 0; i < totalFruit; ++i) {
        double pays = left;
        // 11 fruit over 4 coins pay 3, 3, 3 and 2. 5 fruit over 8 coins round up to 1 each, so
        // five coins pay and the last three only fly. Comparing absolute values makes negative
        // amounts split the same way.
        if (i + 1 < totalFruit) {
            pays = std::abs(share) <= std::abs(left) ? share : left;
        }
        left -= pays;
        // Each launch aims at where the target is now, or was last seen. A coin already flying
        // keeps the position it was given.
        if (const Node* now = target.Get()) {
            lastTarget = now->position();
        }
        Vec2 centre = node()->position();
        Random& draw = Source();
        Vec2 start{centre.x + draw.Range(-randomRadius, randomRadius),
                   centre.y + draw.Range(-randomRadius, randomRadius)};
        Node* coin = ObjectPool::Instance().Spawn(templ, name, centre);
        CoinItem* item = coin != nullptr ? coin->GetComponent<CoinItem>() : nullptr;
        if (item == nullptr) {
            Log::Get().error("The coin template for {0} made no coin; {1} fruit are paid without one", name, pays);
            if (coin != nullptr) {
                ObjectPool::Instance().Despawn(*coin);
            }
            if (pays != 0.0) {
                GameManager::Instance().SetCash(pays);
                if (onPaid) {
                    onPaid(pays);
                }
            }
        } else {
            coin->SetParent(coinParent != nullptr ? *coinParent : *node());
            coin->SetLocalScale(1.0f);
            coin->SetPosition(centre);
            // The coin stands at the centre and start is its first path point, so it bursts
            // outward before it turns to the target.
            item->Fly(start, lastTarget, pays);
            item->onPaid = onPaid;
        }
        if (i + 1 < totalFruit) {
            co_await Wait(spawnDeltaTime);
        }
    }
}

// The pool's own source is made on the first draw and kept, so later draws continue one sequence.
Random& CoinItemPool::Source() {
    if (random != nullptr) {
        return *random;
    }
    if (!ownRandom) {
        ownRandom = std::make_unique<Random>();
    }
    return *ownRandom;
}

void CoinItemPool::RequiredFields(Wiring& wiring) const {
    wiring.Need("coinParent", coinParent).Need("coinTemplate", static_cast<bool>(coinTemplate)).Need(
        "treeCoin", static_cast<bool>(treeCoin));
}
