#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "economy/Enums.h"

class HeadlessGame;
class ManagerController;
class Node;

// Something a player can buy now, and the button press that buys it.
struct Purchase {
    enum class Kind { Upgrade, Branch, Clearing, Fairy };
    Kind kind = Kind::Upgrade;
    Location location = Location::Kitchen;
    int floor = 0;
    double price = 0.0;
};

// The hands and eyes of a scripted player: it reads what the screen and the game's own records
// say (prices from the stations and the barrier, never a formula of its own) and acts only by
// pressing what a player would press, scrolling the tree first where the button is out of sight.
class Player {
public:
    explicit Player(HeadlessGame& game) : game(game) {}

    // Presses that reached something other than the button they were meant for, and the first
    // few of them as "<path> at <seconds> (reached <name>)".
    int missed = 0;
    std::vector<std::string> missedPresses;

    HeadlessGame& screen() { return game; }
    double cash() const;
    int crystals() const;
    int branches() const;

    // Closes whatever is open, a popup this player does not know included; a video on screen is
    // left to play to its end, since closing it would forfeit its reward.
    void CloseWhatIsOpen();
    // A finger on the node, after turning the wheel until the tree shows it; false when the press
    // reached something else (or a node within `alsoWithin`, which counts as reaching it).
    bool Press(Node& node, const Node* alsoWithin = nullptr);

    // Taps every station that no fairy runs: the branches, the lift and the silo.
    void TapTheChain();
    // The free 2X boost whenever its button is open again; true when it was taken.
    bool TakeFreeBoost();
    // Fires every seated fairy's skill that is ready; true when one was fired.
    bool FireSkills();
    // The cleared clouds wait for a tap before the sloth comes: true when it was given.
    bool TapClearedClouds();
    // The sloth is waking or leaving: its buttons ignore presses meanwhile.
    bool BarrierBusy() const;

    // Everything on sale now, affordable or not: one level of each station, the next branch or
    // the clearing, and a fairy for each empty seat.
    std::vector<Purchase> OnSale() const;
    // Buys it through its button and popup; false when the game did not take the money.
    bool Buy(const Purchase& purchase);
    // The first station without a fairy, in the order a player staffs the chain; its seat.
    ManagerController* NextEmptySeat(Location* location, int* floor) const;

private:
    // The station's next level's price, from the game's own formula; an answer for the same level
    // and reduction is kept, since working it out again is most of what a look at the sale costs.
    double UpgradePrice(Location location, int floor, int level, int reduce) const;

    HeadlessGame& game;
    float wheelSign = 1.0f;
    struct KnownPrice {
        int level = -1;
        int reduce = 0;
        double price = 0.0;
    };
    mutable std::map<std::pair<Location, int>, KnownPrice> upgradePrices;
};
