#pragma once

#include <string>
#include <vector>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Node;
class Text;

// The introduction pages: five pages side by side that slide one page width at a time, with a
// speech box on each whose lines fade in one after the other. Leaving from the last page opens the
// information screen. The pages and their position stay as the player left them for the run, so
// that opening them again from the settings goes on where the player stopped.
class OnboardingController : public Controller {
public:
    // How far apart the pages stand, and how long a slide takes.
    static constexpr float kPageSpacing = 1200.0f;
    static constexpr double kSlideSeconds = 0.3;
    // The speech box waits this long before it grows, and grows for as long again.
    static constexpr double kBoxDelaySeconds = 0.3;
    static constexpr double kBoxGrowSeconds = 0.3;
    // How long a line takes to fade in.
    static constexpr double kLineSeconds = 0.5;

    // A page's speech box and its one or two lines, played one after the other.
    struct Animations {
        Node* MessageBox = nullptr;
        std::vector<Text*> textAnimations;
    };

    // Wired by the scene builder: the pages in order, one lit dot per page, the screen that
    // follows the last page, and each page's speech box.
    std::vector<Node*> pages;
    std::vector<Node*> pagination;
    Node* InfoScreen = nullptr;
    std::vector<Animations> textAnimations;
    // The class the page visits are reported with: "FirstOnboarding" on the first start,
    // "HelpOnboarding" when the player opened the pages from the settings.
    std::string ScreenClass = "FirstOnboarding";

    int currentPage() const { return _currentPage; }
    void SetCurrentPage(int page);

    void Awake() override;
    // The pages have just been shown.
    void OnEnable() override;

    // On to the next page, or out to the information screen from the last one.
    void MoveLeft();
    // Back to the previous page; nothing on the first.
    void MoveRight();
    // The skip button: reported, and the pages close.
    void TrackSkipOnboarding();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void Slide();
    void ReportVisit() const;
    // Hides the lines of the page and plays its speech box in.
    void StartMessage(int page);
    Task PlayMessage(int page);
    Task HideMessageBox(int page);
    Task FadeIn(Text& text, float alpha);

    int _currentPage = 0;
    // Each line's own opacity, which its fade ends on.
    std::vector<std::vector<float>> lineAlpha;
    // Where the pages stand when the first one shows.
    std::vector<float> homeX;
    TaskHandle message;
};
