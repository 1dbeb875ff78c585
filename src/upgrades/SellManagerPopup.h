#pragma once

#include <functional>

#include "platform/engine/Controller.h"

class Image;
class Node;
class Text;

// The confirmation of a fairy's sale: half its price at once, or the full price once a rewarded
// video has been watched to its end. The two pending sales are kept until the sale or a cancel.
class SellManagerPopup : public Controller {
public:
    // The pending sales: at half price and at full price.
    std::function<void()> onSellHalf;
    std::function<void()> onSellFull;

    // Wired by the scene builder.
    Text* price = nullptr;
    Text* duration = nullptr;
    Text* effective = nullptr;
    Text* experience = nullptr;
    Image* skillIamge = nullptr;
    Image* avatarImage = nullptr;
    Node* popup = nullptr;

    // Shows the fairy and what it was bought for, and keeps the two sales.
    void Show(int profileId, std::function<void()> sellHalf, std::function<void()> sellFull);
    // false: sells at half price; true: through the online gate and a rewarded video, at full price.
    void Sell(bool value);
    // Forgets both sales and closes.
    void Cancel();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    // The video paid out: the full-price sale, if one is still pending.
    void SellFullAfterVideo();
};
