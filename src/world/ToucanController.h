#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "economy/Enums.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Random.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/Template.h"

class FreeSpinScreenController;
class Node;
class PreferenceStore;
class ToucanHandler;

// Sends toucans across the screen at random intervals once the tree has three branches. Now and
// then one carries a basket; catching it counts for good and offers a free spin. One basket
// toucan can be caught per run of the game.
class ToucanController : public Controller {
public:
    static constexpr const char* kCatchToucanKey = "CatchToucan";
    // The catch that makes this many earns ToucanSpotter.
    static constexpr int kSpotterCatches = 5;
    // Whole seconds between toucans, from the first up to the last.
    static constexpr int kLeastWait = 10;
    static constexpr int kWaitsBelow = 60;
    // Heights in the layer are drawn below this.
    static constexpr int kHeightsBelow = 290;
    // One toucan in this many carries a basket, while none has been caught in this run.
    static constexpr int kBasketOdds = 4;
    // Seconds from the catch to the free-spin offer.
    static constexpr double kOfferDelay = 1.0;

    // Wired by the scene builder: the toucan (carrying a ToucanHandler) and the layer it flies in.
    Template Toucan;
    Node* toucanParent = nullptr;
    // Where their tap areas go: under the buttons of the tree they fly over.
    Node* tapLayer = nullptr;
    FreeSpinScreenController* freeSpinScreen = nullptr;
    PreferenceStore* store = nullptr;
    // The spawner's draws; null draws from a source of its own, started from seed.
    Random* random = nullptr;
    std::uint64_t seed = 0;
    // Hands an earned badge to the badge service; optional.
    std::function<void(Badge)> unlockBadge;

    // A basket toucan has been caught in this run.
    bool catchToucanWithBasket = false;

    // Starts the endless spawning once per run.
    void StartGenerateToucan();
    // Sends one toucan, with or without a basket as drawn unless withBasket says; returns it.
    // A basket never flies once one has been caught in this run.
    ToucanHandler* GenerateToucan(std::optional<bool> withBasket = std::nullopt);
    // Follows the hub's branch count: toucans fly once the hub allows them.
    void BranchCountChanged(int count);
    // Toucans caught with a basket, ever.
    int totalCatchToucan() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task Generate();
    void CatchToucan();
    Task OfferFreeSpin(int total);
    Random& Source();

    TaskHandle spawning;
    std::unique_ptr<Random> ownRandom;
};
