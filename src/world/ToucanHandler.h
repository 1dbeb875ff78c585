#pragma once

#include <functional>

#include "platform/engine/Controller.h"
#include "platform/engine/WeakRef.h"

class Animator;
class Button;
class Node;
class Random;
class Tween;

// One toucan crossing the screen at a steady speed while it bobs up and down; a basket toucan
// carries a basket that is caught with a tap.
class ToucanHandler : public Controller {
public:
    // The toucan starts and ends this far left or right of its layer's middle, out of sight.
    static constexpr float kFlightReach = 800.0f;
    static constexpr float kScale = 0.9f;
    // The bob's height is drawn from this range; one way takes this share of the crossing.
    static constexpr float kBobLeast = 30.0f;
    static constexpr float kBobMost = 80.0f;
    static constexpr float kBobShare = 1.0f / 6.0f;
    static constexpr const char* kFlightNormal = "flight_normal";
    static constexpr const char* kFlightHeavy = "flight_heavy";

    // Wired by the toucan's template.
    Node* myTransfrom = nullptr;
    Animator* toucanAnim = nullptr;
    Button* toucanButton = nullptr;
    Button* basketButton = nullptr;
    // The bobbing, while the toucan flies.
    WeakRef<Tween> movesequence;
    // The tap areas of the bird and its basket, moved by SetToucan into tapLayer, which lies under
    // the buttons the bird flies over: a tap meant for one of them still reaches it. They follow the bird.
    Node* tapArea = nullptr;
    Node* tapLayer = nullptr;
    // Seconds the crossing takes; set by the spawner before SetToucan.
    float toucanTime = 9.0f;
    // The bob's draw; set by the spawner.
    Random* random = nullptr;

    // Sets off from the side it starts on, at height in toucanParent.
    void SetToucan(float height, bool isLTR, bool isWithBasket, Node& toucanParent);
    // What catching the basket does; it runs at most once.
    void SetToucanBasketEvent(std::function<void()> cb);
    // The tap on the bird: a sound and a report.
    void ClickOnToucan();
    void TrackEvent();
    // The tap on the basket.
    void CatchBasket();
    // A basket hangs from it and can still be caught.
    bool HasBasket() const;
    void Update(double deltaTime) override;
    void OnDestroy() override;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void Report(const char* state);
    void Remove();

    std::function<void()> basketEvent;
};
