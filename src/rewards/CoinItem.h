#pragma once

#include <array>
#include <functional>

#include "platform/engine/Controller.h"
#include "platform/engine/Vec2.h"

// One flying coin: it glides through its path and pays its share of fruit when it arrives, then
// goes back to the object pool.
class CoinItem : public Controller {
public:
    // Closer than this to a point of its path, the coin goes on to the next.
    static constexpr float kArrivalDistance = 0.1f;

    // Fruit it pays on arrival; 0 only animates.
    double cash = 0.0;
    // The path point it flies to now.
    int nodeIndex = 0;
    bool movement = false;
    // Its start point, then the target, in canvas positions.
    std::array<Vec2, 2> path{};
    // Share of the remaining way covered per second of play.
    float movementSpeed = 6.0f;
    // Told the share once it is paid; forgotten when the coin is put away.
    std::function<void(double)> onPaid;

    // Sets off along the path from where it stands.
    void Fly(Vec2 start, Vec2 target, double pays);
    void Update(double deltaTime) override;
    // A coin put away forgets its flight, so that the pool hands it out clean.
    void OnDisable() override;

private:
    void Arrive();
};

// A step from `from` towards `to` by the share t (0 to 1) along an arc: the direction turns and
// the length changes evenly, as seen from the canvas origin.
Vec2 Slerp(Vec2 from, Vec2 to, float t);
