#pragma once

#include <string>

#include "economy/Enums.h"
#include "platform/engine/Controller.h"

class Image;
class Node;
class Text;
struct ManagerProfile;

// One row of the fairy overview: a station, its fairy's rank and skill, and what the station makes.
// It removes its own view once it is hidden, so closing the overview clears its rows.
class OverviewItem : public Controller {
public:
    // Wired by the row's template.
    Text* title = nullptr;
    Text* duration = nullptr;
    Text* effective = nullptr;
    Text* experience = nullptr;
    Text* performance = nullptr;
    Image* skillImage = nullptr;
    Image* avatarImage = nullptr;
    // The row's two faces: with a fairy and without one.
    Node* assignLayout = nullptr;
    Node* unassignLayout = nullptr;

    // The hub's id of the fairy shown; 0 for a station whose slot holds none.
    int profileId = 0;

    // Shows the station of that kind and level, the fairy `profileId` in its slot, and its output.
    void Initialize(int profileId, Location location, double totalExtraction, int level);
    // The fairy shown, read through the hub; nullptr when there is none.
    ManagerProfile* profile() const;
    // The station's name in the list: "Branch Level 3", the lift's and the silo's names.
    static std::string GetName(Location location, int level);
    // Fires the skill of an assigned fairy that is ready.
    void ManagerActivate();

    void OnDisable() override;

protected:
    void RequiredFields(Wiring& wiring) const override;
};
