/*
 * Turns the branch container's children and the scroll position into node positions. Stack sets
 * each piece's height and sums them, and Place uses that sum, so a stale stack has to be redone
 * before placing. Both stages remember what they last worked from; Update and UpdateIsDue compare
 * against the same records.
 */
#include "content/TreeLayout.h"

#include <algorithm>

#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"

void TreeLayout::Update(double) {
    if (!Wired()) {
        return;
    }
    if (stackedContainer != kitchenContent || stackedRevision != kitchenContent->childrenRevision()) {
        Stack();
    }
    if (!placed || *placed != Current()) {
        Place();
    }
}

bool TreeLayout::UpdateIsDue() const {
    return Wired() && (stackedContainer != kitchenContent || stackedRevision != kitchenContent->childrenRevision() ||
                       !placed || *placed != Current());
}

void TreeLayout::Arrange() {
    if (!Wired()) {
        return;
    }
    Stack();
    Place();
}

bool TreeLayout::Wired() const {
    return scrollArea != nullptr && scrollArea->content != nullptr && scrollArea->node() != nullptr &&
           kitchenContent != nullptr;
}

void TreeLayout::Stack() {
    height = 0.0f;
    for (std::size_t i = kitchenContent->childCount(); i-- > 0;) {
        Node* piece = kitchenContent->GetChild(i);
        if (piece->isDestroying()) {
            continue;
        }
        piece->SetLocalPosition({0.0f, height});
        height += piece->size().y;
    }
    stackedContainer = kitchenContent;
    // Read after the loop: moving the pieces counts as a change to the children, and an earlier
    // reading would make the next Update stack them again.
    stackedRevision = kitchenContent->childrenRevision();
}

void TreeLayout::Place() {
    Node* content = scrollArea->content;
    Node* view = scrollArea->node();
    content->SetSize({view->size().x, height});
    float viewHeight = view->size().y;
    // A 3000 tree in a 1200 view has a travel of 1800; at position 0.5 the content's bottom sits
    // at -600 - 900 = -1500.
    float travel = std::max(height - viewHeight, 0.0f);
    float position = std::clamp(scrollArea->verticalNormalizedPosition, 0.0f, 1.0f);
    // The view's origin is its centre; the content's is its bottom-left corner.
    content->SetLocalPosition({-view->size().x * 0.5f, -viewHeight * 0.5f - position * travel});
    // Taken after the writes, so it matches until something else changes.
    placed = Current();
}

TreeLayout::Placement TreeLayout::Current() const {
    Node* content = scrollArea->content;
    return {scrollArea->verticalNormalizedPosition, scrollArea->node()->size(), height, content->localPosition(),
            content->size()};
}
