#pragma once

#include <functional>
#include <utility>

#include "platform/engine/Tween.h"
#include "platform/engine/Vec2.h"

// A tween of one float or Vec2 property: it reads the start value when it begins and writes
// the eased value between start and end each frame.
template <class V>
class PropertyTween : public Tween {
public:
    PropertyTween(double duration, Node* target, const Object* link, V to, std::function<V()> read,
                  std::function<void(V)> write)
        : Tween(duration, target, link), to(to), read(std::move(read)), write(std::move(write)) {}

protected:
    void Begin() override { from = read(); }
    void Render(std::int64_t, double fraction) override { write(Interpolate(from, to, Evaluate(ease(), fraction))); }

private:
    // The end value itself at t = 1, so that a finished tween is exact.
    static float Interpolate(float a, float b, double t) {
        return t == 1.0 ? b : static_cast<float>(a + (static_cast<double>(b) - a) * t);
    }
    static Vec2 Interpolate(Vec2 a, Vec2 b, double t) { return {Interpolate(a.x, b.x, t), Interpolate(a.y, b.y, t)}; }

    V from{};
    V to;
    std::function<V()> read;
    std::function<void(V)> write;
};
