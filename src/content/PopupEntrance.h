#pragma once

#include "platform/engine/Controller.h"

// Pops a dialog's panel in from slightly smaller each time the dialog is shown.
class PopupEntrance : public Controller {
public:
    void OnEnable() override;
};
