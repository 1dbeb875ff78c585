#pragma once

#include <vector>

#include "platform/engine/Controller.h"

class Image;

// The locked trunk pieces above the top branch; they continue the looks of the grown branches.
class LockTreeTrunkController : public Controller {
public:
    // Four trunk images, bottom up, each with its branch image as first child; wired by the scene builder.
    std::vector<Image*> trunks;

    void Start() override;
    // Re-reads the number of branches in the container this piece stands in.
    void SetTrunk();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
