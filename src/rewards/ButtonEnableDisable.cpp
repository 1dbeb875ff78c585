/*
 * Switches a button between its two looks: both public calls go through Apply, which writes one
 * look's pictures and colours into the wired entries, skips entries without a target, and shows
 * the shine only when disabling.
 */
#include "rewards/ButtonEnableDisable.h"

#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"

void ButtonEnableDisable::EnableButton() { Apply(true); }

void ButtonEnableDisable::DisableButton() { Apply(false); }

void ButtonEnableDisable::Apply(bool enable) {
    if (shine != nullptr) {
        shine->SetActive(!enable);
    }
    for (const ImageData& entry : imageDatas) {
        if (entry.buttonImage != nullptr) {
            entry.buttonImage->sprite = enable ? entry.enable : entry.disable;
        }
    }
    for (const TextData& entry : textDatas) {
        if (entry.buttonText != nullptr) {
            entry.buttonText->color = enable ? entry.enable : entry.disable;
        }
    }
}
