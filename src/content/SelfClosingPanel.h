#pragma once

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"

// A message panel that pops in each time it is shown and puts itself away after a few seconds
// of play, or at once when tapped (the node's Button). Showing it again restarts both.
class SelfClosingPanel : public Controller {
public:
    double showSeconds = 2.5;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Task CloseLater();
};
