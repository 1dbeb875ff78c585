/*
 * Runs a stored builder to make a copy of a subtree under a parent, with the scene's build scope
 * open meanwhile.
 */
#include "platform/engine/Template.h"

#include <optional>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

Template::Template(Builder builder) : builder(std::move(builder)) {}

Node* Template::Instantiate(Node& parent) const {
    if (!builder) {
        Log::Get().error("An empty template was asked for a copy under \"{0}\"", parent.name());
        return nullptr;
    }
    // Lives until the return, so the check below still runs inside it; a parent in no scene gets
    // none.
    std::optional<Scene::BuildScope> build;
    if (Scene* scene = parent.scene()) {
        build.emplace(*scene);
    }
    Node* made = builder(parent);
    // A misplaced copy is only logged and still returned.
    if (made != nullptr && (made == &parent || !made->IsChildOf(parent))) {
        Log::Get().error("Template for \"{0}\" built \"{1}\" outside its parent", parent.name(), made->name());
    }
    return made;
}
