#include "Policy.h"

#include <algorithm>
#include <optional>

#include "HeadlessGame.h"
#include "Player.h"

namespace {

// The idler's visit and its absence.
constexpr double kIdlerVisit = 60.0;
constexpr double kIdlerAbsence = 4.0 * 3600.0;

// The cheapest purchase the fruit pays for now, of those the filter lets through.
template <class Filter>
std::optional<Purchase> Cheapest(Player& player, Filter allowed) {
    std::optional<Purchase> best;
    const double cash = player.cash();
    for (const Purchase& purchase : player.OnSale()) {
        if (purchase.price <= cash && allowed(purchase) && (!best || purchase.price < best->price)) {
            best = purchase;
        }
    }
    return best;
}

bool NotWhileTheSlothMoves(Player& player, const Purchase& purchase) {
    return purchase.kind != Purchase::Kind::Branch || !player.BarrierBusy();
}

// On an empty tree nothing earns: only the first branch is worth its fruit. (The start cash pays
// for a lift level or the branch, not both, so a player who levels the lift first has nothing to
// tap and never earns again.)
bool WorthBuying(Player& player, const Purchase& purchase) {
    return NotWhileTheSlothMoves(player, purchase) && (player.branches() > 0 || purchase.kind == Purchase::Kind::Branch);
}

// Only taps: the chain's stations, and the sloth once, since a new tree has no branch to tap.
class Tapper : public Policy {
public:
    void Decide(Player& player) override {
        player.CloseWhatIsOpen();
        if (player.branches() == 0) {
            auto first = Cheapest(player, [&](const Purchase& p) {
                return p.kind == Purchase::Kind::Branch && NotWhileTheSlothMoves(player, p);
            });
            if (first) {
                player.Buy(*first);
            }
        }
        player.TapTheChain();
    }
};

// Buys the cheapest thing the fruit pays for, one a decision: a level, a branch, the clearing or
// a fairy; taps what no fairy runs.
class Greedy : public Policy {
public:
    explicit Greedy(PolicySettings settings) : settings(settings) {}

    void Decide(Player& player) override {
        player.CloseWhatIsOpen();
        if (settings.freeBoost) {
            player.TakeFreeBoost();
        }
        player.TapClearedClouds();
        BuyCheapest(player);
        player.TapTheChain();
    }

protected:
    void BuyCheapest(Player& player) {
        auto best = Cheapest(player, [&](const Purchase& p) { return WorthBuying(player, p); });
        if (best) {
            player.Buy(*best);
        }
    }

    PolicySettings settings;
};

// Staffs every station first, saving for the next fairy while a seat is empty, and fires each
// fairy's skill as soon as it is ready; with every seat taken it buys as the greedy player does.
class Manager : public Greedy {
public:
    using Greedy::Greedy;

    void Decide(Player& player) override {
        player.CloseWhatIsOpen();
        player.FireSkills();
        if (settings.freeBoost) {
            player.TakeFreeBoost();
        }
        player.TapClearedClouds();
        Location location = Location::Kitchen;
        int floor = 0;
        if (player.NextEmptySeat(&location, &floor) != nullptr) {
            auto fairy = Cheapest(player, [](const Purchase& p) { return p.kind == Purchase::Kind::Fairy; });
            if (fairy) {
                player.Buy(*fairy);
            } else if (player.branches() == 0) {
                BuyCheapest(player);
            }
        } else {
            BuyCheapest(player);
        }
        player.TapTheChain();
    }
};

}  // namespace

const std::vector<PolicyKind>& PolicyKinds() {
    static const std::vector<PolicyKind> kinds = {
        {"tapper", "only taps the stations (and wakes the sloth for the first branch)"},
        {"greedy", "buys the cheapest level, branch, clearing or fairy it can afford, one a decision"},
        {"manager", "hires a fairy for every station first, fires skills when ready, then buys as greedy"},
        {"idler", "plays as the manager for a minute every four hours; offline earnings in between"},
    };
    return kinds;
}

PolicySettings DefaultSettings(const std::string& name) {
    PolicySettings settings;
    if (name == "idler") {
        settings.play = kIdlerVisit;
        settings.away = kIdlerAbsence;
    }
    return settings;
}

std::unique_ptr<Policy> MakePolicy(const std::string& name, const PolicySettings& settings, std::string* error) {
    if (name == "tapper") {
        return std::make_unique<Tapper>();
    }
    if (name == "greedy") {
        return std::make_unique<Greedy>(settings);
    }
    if (name == "manager" || name == "idler") {
        return std::make_unique<Manager>(settings);
    }
    if (error != nullptr) {
        std::string names;
        for (const PolicyKind& kind : PolicyKinds()) {
            names += (names.empty() ? "" : ", ") + std::string(kind.name);
        }
        *error = "unknown player \"" + name + "\": choose " + names;
    }
    return nullptr;
}
