#pragma once

#include <functional>

#include "platform/engine/Controller.h"

class HouseAdNetwork;

// The house clip while it is on screen. The view the stage's template builds carries one on its
// top node and wires the countdown display and its way out; the clip hands the frames' play time
// to the network, which alone decides when the clip ends and whether it pays.
class HouseAdClip : public Controller {
public:
    // Shows the countdown: the seconds left and the share of the clip played, 0 to 1.
    std::function<void(double secondsLeft, double played)> showCountdown;

    // The player leaves before the end (the close button, the Back key): no reward.
    void Close();

    void Update(double deltaTime) override;
    void OnDestroy() override;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    friend class HouseAdNetwork;

    // Set while this clip is the one the network plays.
    HouseAdNetwork* network = nullptr;
};
