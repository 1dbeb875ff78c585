#pragma once

#include <functional>
#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Button;
class ButtonEnableDisable;
class Clock;
class PreferenceStore;
class Text;

// The cool-down of a "Get It Free" button: after a free claim the button counts down and grants
// nothing until the countdown ends. The start of the cool-down is kept in the preference store
// under its key, so that it survives restarts and is measured again on a return from the background.
class GetItFreeButton : public Controller {
public:
    // The label of a button whose free claim is open.
    static constexpr const char* kReadyLabel = "Get It Free";

    // Seconds the button stays closed after a claim.
    int TotalDisableSeconds = 0;
    // The button it guards, and its look; wired by the scene builder.
    Button* GetITFreeButton = nullptr;
    ButtonEnableDisable* look = nullptr;
    Text* buttonText = nullptr;
    // The preference-store key of this button's cool-down start (a stored local time stamp).
    std::string key;
    PreferenceStore* store = nullptr;
    const Clock* clock = nullptr;
    // The free claim; run on a press while no cool-down runs, once the cool-down has begun.
    std::function<void()> freeAction;

    void Awake() override;
    // Restores a cool-down that was running when the game last stopped.
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // Stores now as the cool-down start and starts the countdown.
    void StartTimer();
    // A press of the button: the free claim when none is cooling down, else nothing.
    void Press();
    bool isCoolingDown() const { return countdown.IsRunning(); }

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // Picks up the stored cool-down start: counts down what is left of it, or opens the button.
    void Restore();
    void Open();
    Task Countdown(int seconds);

    TaskHandle countdown;
};
