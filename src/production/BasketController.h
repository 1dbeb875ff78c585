#pragma once

#include <string>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskHandle.h"

class Image;

// The basket under the bird: it fills a moment after the bird starts dropping fruit.
class BasketController : public Controller {
public:
    static constexpr double kFillDelay = 0.7;

    Image* basket = nullptr;   // wired by the scene builder
    std::string fullBasket;
    std::string emptyBasket;

    // Shows the full picture kFillDelay seconds of play from now.
    void Fill();
    // Shows the empty picture at once; a fill still pending is dropped.
    void Empty();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task FillLater();

    TaskHandle pendingFill;
};
