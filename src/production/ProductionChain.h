#pragma once

#include <vector>

#include "economy/Enums.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Template.h"

class ElevatorController;
class KitchenController;
class LockTreeTrunkController;
class ManagerController;
class Node;
class RestaurantController;

// The stations of the world being played: one branch view per saved branch, the lift and the silo,
// with the saved fairies in their slots. It builds them when the hub starts, adds a branch view
// whenever the hub adds a branch record, and answers what the chain earns by itself.
class ProductionChain : public Singleton<ProductionChain> {
public:
    // One branch view: a KitchenController with a child "trunk" holding a TrunkController.
    Template kitchenTemplate;                      // wired by the scene builder
    Node* kitchenContent = nullptr;
    Node* ropeTranform = nullptr;
    ElevatorController* elevator = nullptr;
    RestaurantController* restaurant = nullptr;
    LockTreeTrunkController* lockTreeTrunkController = nullptr;

    // The branches in tree order, bottom up (index = floor).
    std::vector<KitchenController*> kitchenController;

    // Builds the branch views, sets up the lift and the silo and seats the saved fairies.
    void Build();
    // Adds the view of the branch whose record the hub has just added at that floor.
    void AddKitchen(int floor);
    // The fruit per second the chain sustains with fairies only: the slowest of the managed
    // branches' harvest, the lift and the silo; 0 unless the lift and the silo both have fairies.
    double ManagedThroughput() const;
    // The first fairy is affordable: marks the guided step done when branch 0 already has one,
    // else points at its seat.
    void ShowManagerStep();

    // The slot of a station; nullptr for a branch that does not exist.
    ManagerController* Slot(Location location, int floor) const;
    // Seats the hub's fairy `id` in the slot its record names; false when it cannot be placed.
    bool PlaceFairy(int id);
    // Moves a seated fairy to another station; the slot it leaves is empty afterwards.
    bool MoveFairy(int id, Location location, int floor);
    // Empties the slot of fairy `id`, if it sits in one.
    void TakeOutFairy(int id);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void InitKitchen();
    void InitElevator();
    void InitRestaurant();
    void InitManager();
    // A new branch view at sibling position 1 of kitchenContent, or nullptr when it cannot be made.
    KitchenController* AddKitchenView();
    void GrowRope();
};
