/*
 * Builds a plain coloured rectangle as a scene node with a local position, a size and an Image.
 */
#include "SdlTestCanvas.h"

#include "platform/engine/Image.h"

Node* SdlTestCanvas::Box(const std::string& name, Vec2 centre, Vec2 size, Color color, Node* parent) {
    Node* node = scene.CreateNode(name, parent);
    node->SetLocalPosition(centre);
    node->SetSize(size);
    node->AddComponent<Image>()->color = color;
    return node;
}
