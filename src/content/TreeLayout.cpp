#include "content/TreeLayout.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"

void TreeLayout::Update(double) { Arrange(); }

void TreeLayout::Arrange() {
    if (scrollArea == nullptr || scrollArea->content == nullptr || kitchenContent == nullptr) {
        return;
    }
    std::vector<Node*> pieces = kitchenContent->children();
    float height = 0.0f;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if ((*piece)->isDestroying()) {
            continue;
        }
        (*piece)->SetLocalPosition({0.0f, height});
        height += (*piece)->size().y;
    }
    Node* content = scrollArea->content;
    Node* view = scrollArea->node();
    content->SetSize({view->size().x, height});
    float viewHeight = view->size().y;
    float travel = std::max(height - viewHeight, 0.0f);
    float position = std::clamp(scrollArea->verticalNormalizedPosition, 0.0f, 1.0f);
    // The view's origin is its centre; the content's is its bottom-left corner.
    content->SetLocalPosition({-view->size().x * 0.5f, -viewHeight * 0.5f - position * travel});
}
