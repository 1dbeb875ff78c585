#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Event.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Template.h"

class ElevatorController;
class Image;
class KitchenController;
class Node;
class OverviewItem;
class RestaurantController;
class Text;

// The fairy overview: every station with its fairy and its output, the branches' total, and one
// button that fires every ready skill at once. Its rows live only while it is open.
class OverviewPopup : public Singleton<OverviewPopup> {
public:
    // The label of the activate-all button while some fairy is ready, and while none is.
    static inline const Color kReadyLabel = Color::FromBytes(255, 236, 175, 255);
    static inline const Color kNoneReadyLabel = Color::FromBytes(221, 221, 221, 255);

    // The branches as the chain lists them, taken at each opening.
    std::vector<KitchenController*> kitchen;
    // The rows shown, in the order they were made.
    std::vector<OverviewItem*> overviewItem;

    // Wired by the scene builder.
    std::string enableSprite;
    std::string disableSprite;
    // The activate-all button's picture; its first child holds its label.
    Image* activateButton = nullptr;
    Text* totalExtractionText = nullptr;
    Node* overviewContent = nullptr;
    Node* overviewPopup = nullptr;
    // One row, an OverviewItem, made under overviewContent.
    Template overviewItemTemplate;
    ElevatorController* elevator = nullptr;
    RestaurantController* restaurant = nullptr;
    // Raised when rows were added or removed, so that the list's view can lay them out.
    Event<> onListChange;

    // Adds a row for the lift, the silo and every branch, and opens the overview.
    void Show();
    void Close();
    // Fires the skill of every row's fairy that is ready.
    void ActiveAllManager();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    OverviewItem* AddRow();
    void ShowActivateButton(bool ready);
};
