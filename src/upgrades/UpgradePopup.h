#pragma once

#include <array>
#include <string>
#include <vector>

#include "economy/Enums.h"

class ButtonEnableDisable;
class Image;
class Node;
class Object;
class Text;
class Wiring;

// What one popup reports to analytics: its screen, its upgrade and its spending.
struct UpgradeNames {
    const char* screenName;
    const char* interaction;
    const char* spentItem;
};

// The upgrade popup of one kind of station: it previews the gain of 1, 10, 50 or as many levels
// as the fruit pays for, prices them and buys them. The popups of the branches, the lift and the
// silo are this one design; each names its station and its figures. Every price, limit, milestone
// and preview comes from GameProcess, every payment goes through the hub.
class UpgradePopup {
public:
    // What "Max" stores as the step: as many levels as the fruit pays for.
    static constexpr int kMaxStep = 0;
    // The step selectors' values, in the order of `selection`.
    static constexpr std::array<int, 4> kSteps{1, 10, 50, kMaxStep};
    // Presses this soon after a successful upgrade stay silent when the fruit is short.
    static constexpr double kQuietSeconds = 0.5;
    // GetNextBonusAtLevel's answer when no milestone is left.
    static constexpr int kNoMilestone = 2147483647;
    static constexpr const char* kNoMilestoneLine = "All Honey Crystal milestones reached";

    // How a figure is written: fruit per second, fruit, a head count, or a speed.
    enum class FigureForm { Rate, Amount, Count, Speed };
    // A figure's two texts: its value now and the gain of the chosen step.
    struct FigureText {
        Text* current = nullptr;
        Text* next = nullptr;
        FigureForm form = FigureForm::Amount;
    };

    // Wired by the scene builder. The panel's being active means the popup is open.
    Node* popup = nullptr;
    Text* currentLevel = nullptr;
    Text* nextLevel = nullptr;
    Text* currentTotal = nullptr;
    Text* nextTotal = nullptr;
    Image* currentLevelFill = nullptr;
    Image* nextLevelFill = nullptr;
    Text* bonusDiamond = nullptr;
    // Optional: the crystal beside bonusDiamond, hidden with it once no milestone is left.
    Node* bonusCrystal = nullptr;
    Text* levelNumber = nullptr;
    Text* upgradePrice = nullptr;
    ButtonEnableDisable* upgradeButton = nullptr;
    std::string enableSprite;
    std::string selectButton;
    // The step selectors for 1, 10, 50 and Max.
    std::array<Image*, 4> selection{};

    int upgradeStep = 1;
    // Play time of the last successful upgrade.
    double clickTime = 0.0;
    // The next milestone as the last refresh found it.
    int nextBonusAtLevel = kNoMilestone;

    virtual ~UpgradePopup() = default;

    // Stores the step, highlights its selector and refreshes.
    void SelectUpgradeStep(int value);
    // Buys the chosen step when the fruit pays for it; warns and offers a boost when it does not.
    void Upgrade();
    void Close();
    // Keeps an open popup's Max step, price and button look in step with the fruit.
    void OnCashChange(double cash);
    bool IsMaxLevel() const;
    // Gives selector `index` the selected look and the others the plain one.
    void ResetButton(int index);
    bool isOpen() const;

protected:
    // Writes every text and opens the panel when it is closed. A refresh because fruit arrived is
    // no new visit of the screen: reporting it would count one visit per sale while it stays open.
    void Refresh(bool reportVisit = true);
    // Listens to the hub's fruit total; called once when the popup is created.
    void ListenToCash(const Object& owner);
    // Asks the wiring check for the views the three popups share, and for every figure's texts.
    void NeedCommonViews(Wiring& wiring) const;

    virtual Location kind() const = 0;
    virtual UpgradeNames names() const = 0;
    // The branch's floor; 0 for the lift and the silo.
    virtual int floor() const { return 0; }
    // The station's saved level, read through the station each time; nullptr without one.
    virtual int* savedLevel() const = 0;
    // Percent the station's fairy takes off its prices.
    virtual int reduce() const = 0;
    // The figures' texts, in the order the popup writes them.
    virtual std::vector<FigureText> figureTexts() const = 0;
    // The station's current figures and its figures at another level, in figureTexts' order.
    virtual std::vector<double> CurrentFigures() const = 0;
    virtual std::vector<double> FiguresAt(int level) const = 0;
    // Lets the station rebuild its workers and figures after its saved level was raised.
    virtual void UpgradeStation() = 0;
    // Writes what one popup writes beside its figures.
    virtual void WriteTitle() {}
    // Runs as the popup closes.
    virtual void Forget() {}

private:
    // The step the player would buy now: Max resolved against the fruit, then kept to the range.
    int ChosenStep(int level) const;
    void ShowMaxLevel();
    void ShowMilestone(int bonus);
    double PlayTime() const;
};

// A figure written the popup's way: "12/s", "1.5K", "3" or "1.25".
std::string FigureValue(UpgradePopup::FigureForm form, double value);
