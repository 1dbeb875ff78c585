#pragma once

#include "platform/engine/Controller.h"

class Random;

// A branch picture that takes one of the hub's branch looks at random when it is made.
class BranchController : public Controller {
public:
    // Where the draw comes from; null draws from a source of its own.
    Random* random = nullptr;

    void Awake() override;

protected:
    void RequiredFields(Wiring& wiring) const override;
};
