#pragma once

#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Node;
class SystemServices;

// The rate-us prompt, shown once when the fifth branch opens, as soon as no other popup covers the
// main screen; "Rate" opens the game's page.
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
    // Another popup (anything that answers Back: a dialog, the introduction, a video) is shown.
    bool OtherPopupOpen() const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task ShowWhenScreenIsBare();

    // -1 until the hub announced the saved tree.
    int knownCount = -1;
    TaskHandle waiting;
};
