/*
 * Searches in drawing order and returns a pointer into this pose, valid only while its parts stay
 * unchanged.
 */
#include "platform/art/Pose.h"

#include "platform/art/FigureRig.h"

const PartTransform* Pose::Find(std::string_view partName) const {
    for (const PartTransform& transform : parts) {
        if (transform.part != nullptr && transform.part->name == partName) {
            return &transform;
        }
    }
    return nullptr;
}
