#pragma once

#include <functional>

#include "platform/engine/Controller.h"

class Node;
struct ManagerProfile;

// A station's manager slot: whether a fairy sits in it, and what the station does once one arrives.
class ManagerController : public Controller {
public:
    Node* emptyManager = nullptr;    // wired by the scene builder
    Node* targetManager = nullptr;
    // The assigned fairy's record inside the loaded save; set before ManagerAssign.
    ManagerProfile* managerProfile = nullptr;
    bool hasManager = false;
    // Set by the station: starts its work loop.
    std::function<void()> managerAssign;

    // Puts the fairy of managerProfile in the slot and lets the station run by itself.
    void ManagerAssign();
};
