#pragma once

#include <functional>

#include "managers/BoostController.h"
#include "platform/engine/Controller.h"

class Node;
struct ManagerProfile;

// A station's manager slot: whether a fairy sits in it, and what the station does once one arrives.
class ManagerController : public Controller {
public:
    Node* emptyManager = nullptr;    // wired by the scene builder
    Node* targetManager = nullptr;
    // The hub's id of the assigned fairy; set before ManagerAssign, 0 while the slot is empty.
    int profileId = 0;
    bool hasManager = false;
    // The station's multipliers, which the fairy's skill raises; set by the station.
    BoostController* boostController = nullptr;
    // Set by the station: starts its work loop.
    std::function<void()> managerAssign;

    // The assigned fairy's record in the world being played, read through the hub each time so
    // that it stays right while fairies are hired, moved and sold; nullptr while the slot is empty.
    ManagerProfile* managerProfile() const;

    // Puts the fairy of profileId in the slot and lets the station run by itself.
    void ManagerAssign();
    // Empties the slot: the fairy was moved elsewhere or sold.
    void ManagerUnassign();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
