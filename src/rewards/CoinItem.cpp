/*
 * Flies one coin and pays for it. Fly loads the path and sets the coin moving, Update eases it
 * toward the current path point each frame, and Arrive pays the share and hands the coin back to
 * the pool. OnDisable clears the flight, so a reused coin needs a new Fly before it moves.
 */
#include "rewards/CoinItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "hub/GameManager.h"
#include "platform/engine/Node.h"
#include "rewards/ObjectPool.h"
#include "shell/SoundManager.h"

namespace {

constexpr const char* kArrivalSound = "Cash";
// Below this length a point has no direction to turn from.
constexpr float kNoDirection = 1e-4f;

float Length(Vec2 v) { return std::hypot(v.x, v.y); }

}  // namespace

Vec2 Slerp(Vec2 from, Vec2 to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float fromLength = Length(from);
    float toLength = Length(to);
    if (fromLength < kNoDirection || toLength < kNoDirection) {
        return from + (to - from) * t;
    }
    float fromAngle = std::atan2(from.y, from.x);
    // Each angle lies within ±180°, so the raw difference can be the long way: from 170° to -170°
    // it is -340°, and a full turn added makes it 20°.
    float turn = std::atan2(to.y, to.x) - fromAngle;
    // The shorter way round.
    if (turn > std::numbers::pi_v<float>) {
        turn -= 2.0f * std::numbers::pi_v<float>;
    } else if (turn < -std::numbers::pi_v<float>) {
        turn += 2.0f * std::numbers::pi_v<float>;
    }
    float angle = fromAngle + turn * t;
    float length = fromLength + (toLength - fromLength) * t;
    return {std::cos(angle) * length, std::sin(angle) * length};
}

void CoinItem::Fly(Vec2 start, Vec2 target, double pays) {
    path = {start, target};
    nodeIndex = 0;
    cash = pays;
    movement = true;
}

void CoinItem::Update(double deltaTime) {
    if (!movement) {
        return;
    }
    Vec2 goal = path[static_cast<std::size_t>(nodeIndex)];
    // At speed 6 a frame of 1/60 s covers a tenth of what remains, so the coin slows as it nears.
    // Slerp limits the share to 1, so a long frame lands on the point instead of passing it.
    Vec2 here = Slerp(node()->position(), goal, static_cast<float>(deltaTime) * movementSpeed);
    node()->SetPosition(here);
    if (Length(goal - here) < kArrivalDistance) {
        ++nodeIndex;
        if (nodeIndex >= static_cast<int>(path.size())) {
            Arrive();
        }
    }
}

void CoinItem::Arrive() {
    movement = false;
    if (cash != 0.0) {
        GameManager::Instance().SetCash(cash);
        if (onPaid) {
            // Taken out of the member before the call, so the share is reported once even if the
            // callback changes onPaid.
            std::function<void(double)> told = std::move(onPaid);
            onPaid = nullptr;
            told(cash);
        }
    }
    SoundManager::Instance().Play(kArrivalSound);
    ObjectPool::Instance().Despawn(*node());
}

void CoinItem::OnDisable() {
    cash = 0.0;
    onPaid = nullptr;
    nodeIndex = 0;
    movement = false;
}
