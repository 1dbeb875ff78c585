#pragma once

#include <memory>

#include "platform/engine/Controller.h"
#include "platform/engine/Task.h"

class Image;
class SceneLoadOperation;
class Text;

// The splash screen's loading bar: it loads "Game" in the background and lets it in after
// loadingTime seconds, however fast the load itself is.
class Loading : public Controller {
public:
    // The scene the bar leads to.
    static constexpr const char* kNextScene = "Game";

    float loadingTime = 3.0f;         // designer value, seconds
    Text* progressText = nullptr;     // wired by the scene builder
    Image* progressFill = nullptr;
    std::shared_ptr<SceneLoadOperation> asyncOperation;

    // Fills the first part of the bar and reports the screen.
    void Start() override;

    // Runs once per frame until the bar is full; started by the start-up's single exit.
    Task StartLoading();

protected:
    void RequiredFields(Wiring& wiring) const override;
};
