#pragma once

#include <functional>
#include <string>

#include "platform/engine/Controller.h"

class Button;
class Image;
class Text;

// The announcement of one badge: its large picture and the badge, an OK button whose action the
// badge service sets, and a brag button that shares a link for the badge.
class BadgeScreenController : public Controller {
public:
    Image* AchievementImage = nullptr;   // wired by the scene builder
    Image* BadgeImage = nullptr;
    Button* OkayButton = nullptr;
    // The badge's name under its picture; optional.
    Text* BadgeName = nullptr;
    // Shares a brag link for a badge by the name of its picture; optional.
    std::function<void(const std::string&)> bragBadge;
    // Set by the first confirmation: the announcement goes at the end of that frame.
    bool answered = false;

    // Plays the announcement's sound each time it is shown.
    void OnEnable() override;

    void SetScreen(const std::string& achievement, const std::string& badge);
    // Makes cb the OK button's only action.
    void ClickOnOkayButton(std::function<void()> cb);
    void ClickOnBragButton();

    // The name the web host knows a badge picture by: "badges/green_shield" is "GreenShield".
    static std::string PictureName(const std::string& sprite);

protected:
    void RequiredFields(Wiring& wiring) const override;
};
