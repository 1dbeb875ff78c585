#pragma once

#include "platform/engine/Controller.h"

class Image;
class Node;
class Text;
struct ManagerProfile;

// One row of the fairy list: the fairy's avatar, rank, skill and strength, and its buttons: assign
// and sell while idle, take out and fire the skill while working. It names its fairy by the hub's
// id and reads the record through the hub at every use.
class ManagerItem : public Controller {
public:
    // The fairy shown; 0 before the row is first initialised.
    int profileId = 0;

    // Wired by the row's template.
    Node* assignedLayout = nullptr;
    Node* unassignLayout = nullptr;
    Image* skillImage = nullptr;
    Image* avatarImage = nullptr;
    Text* durationText = nullptr;
    Text* effectiveText = nullptr;
    Text* experienceText = nullptr;

    // Shows the fairy with the layout of a working or an idle fairy.
    void Initialize(int id);
    // The row's buttons.
    void Assign();
    void Unassign();
    void Sell();
    void Activate();

    // The fairy's record in the world being played; nullptr once it is gone.
    ManagerProfile* profile() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // Reports a move of the fairy into or out of its slot.
    void ReportMove(const char* eventName, const ManagerProfile& fairy) const;
};
