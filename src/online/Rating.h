#pragma once

#include <string>

#include "platform/engine/Controller.h"

class Node;
class SystemServices;

// The rate-us prompt, shown once when the fifth branch opens; "Rate" opens the game's page.
class Rating : public Controller {
public:
    // The branch count whose opening asks for a rating.
    static constexpr int kRatingBranch = 5;

    // Wired by the scene builder.
    Node* popup = nullptr;
    // The game's store page, or its web page on a desktop.
    std::string androidAppURL;
    SystemServices* system = nullptr;

    void Show(bool value);
    void Rate();
    void Close();
    // Follows the hub's branch count: the first count is the saved tree, later ones are openings.
    void OnBranchCountChange(int count);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // -1 until the hub announced the saved tree.
    int knownCount = -1;
};
