#include "production/Walk.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"

Task WalkTo(Node& body, Vec2 point, const float& speed) {
    while (body.localPosition() != point) {
        co_await NextFrame();
        if (!(speed > 0.0f)) {
            Log::Get().error("{0} walks at {1} units a second; it is put where it was going", body.name(), speed);
            body.SetLocalPosition(point);
            break;
        }
        Scene* scene = body.scene();
        float step = static_cast<float>(scene != nullptr ? scene->deltaTime() : 0.0) * speed;
        Vec2 from = body.localPosition();
        Vec2 towards = point - from;
        float left = std::hypot(towards.x, towards.y);
        body.SetLocalPosition(step >= left ? point : from + towards * (step / left));
    }
}
