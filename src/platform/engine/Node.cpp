/*
 * Implements the scene tree: each node owns its children and components and points back to its
 * parent. To keep questions about a subtree cheap, nodes cache whether they are active in the tree
 * and how many controllers, inputs and scroll areas lie at or below them, and every change to the
 * tree must keep these values right. Changes also raise revision numbers and are reported to the
 * scene, which is found by climbing to the root. Controllers are refreshed last, once flags and
 * counts are settled, because their callbacks may look at the tree.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/engine/Affine2D.h"
#include "platform/engine/Controller.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"


Node::Node(std::string name) : nodeName(std::move(name)) {}

Node::~Node() = default;

void Node::SetName(std::string name) {
    Scene* owner = scene();
    if (owner != nullptr) {
        // The scene is told twice, with the old name before the change and the new one after it,
        // as lookups of both names may now have other answers.
        owner->NameMoved(nodeName);
    }
    nodeName = std::move(name);
    ++treeRevision;
    if (owner != nullptr) {
        owner->NameMoved(nodeName);
    }
}

void Node::SetActive(bool value) {
    if (active == value) {
        return;
    }
    active = value;
    // The whole subtree gets its new state before the first controller is refreshed, so no
    // callback sees a half-updated branch.
    RefreshActiveInTree();
    RefreshControllers();
}

void Node::RefreshActiveInTree() {
    bool now = active && (parentNode == nullptr || parentNode->activeInTree);
    // Children depend on this value and their own flag, so an unchanged value ends the walk.
    // Switching a node on under an inactive parent stops right here.
    if (now == activeInTree) {
        return;
    }
    activeInTree = now;
    for (const auto& child : childNodes) {
        child->RefreshActiveInTree();
    }
}

// Only the root's rootOf is read, so moving a subtree needs no update in its nodes. The result is
// null while the tree's root belongs to no scene, as for a detached subtree.
Scene* Node::scene() const {
    const Node* node = this;
    while (node->parentNode != nullptr) {
        node = node->parentNode;
    }
    return node->rootOf;
}

Node* Node::AddChild(std::string name) {
    childNodes.push_back(std::unique_ptr<Node>(new Node(std::move(name))));
    childNodes.back()->parentNode = this;
    childNodes.back()->activeInTree = activeInTree;
    ++childRevision;
    ++treeRevision;
    if (Scene* owner = scene()) {
        owner->NameMoved(childNodes.back()->name());
    }
    // The parent keeps ownership. The pointer survives later growth of the list, since the vector
    // holds pointers and not the nodes themselves.
    return childNodes.back().get();
}

bool Node::SetParent(Node& newParent, int siblingIndex) {
    if (parentNode == nullptr) {
        Log::Get().error("The root node of a scene cannot be moved");
        return false;
    }
    // IsChildOf counts the node itself, so this also refuses a node as its own parent. Without the
    // check the branch would own itself and be cut off from the root.
    if (newParent.IsChildOf(*this)) {
        Log::Get().error("Node \"{0}\" cannot be moved under \"{1}\": that is the node itself or lies below it", nodeName, newParent.nodeName);
        return false;
    }
    std::unique_ptr<Node> self = parentNode->DetachChild(*this);
    auto& siblings = newParent.childNodes;
    // Worked out after detaching, so within the same parent the index counts the siblings without
    // this node: moving A to 1 in A, B, C gives B, A, C. A negative index, or one past the end,
    // appends.
    std::size_t at = siblingIndex < 0 ? siblings.size() : std::min<std::size_t>(siblingIndex, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
    parentNode = &newParent;
    ++newParent.childRevision;
    ++treeRevision;
    Placed();
    if (Scene* owner = scene()) {
        owner->SubtreeMoved(*this);
    }
    // Needs the new parentNode, because DetachChild worked out the state as if the node were a
    // root.
    RefreshActiveInTree();
    if (subtreeControllers > 0) {
        // The count starts at the new parent: the subtree's own totals came along unchanged, and
        // DetachChild has already taken them off the old ancestors.
        if (Scene* owner = newParent.CountControllers(static_cast<std::ptrdiff_t>(subtreeControllers))) {
            owner->ControllersJoined(*this);
        }
    }
    newParent.CountInputs(static_cast<std::ptrdiff_t>(subtreeInputs), static_cast<std::ptrdiff_t>(subtreeScrolls));
    // DetachChild does not refresh controllers, so they are looked at once, in their final place,
    // and not in the detached state in between.
    RefreshControllers();
    return true;
}

// A node counts as a child of itself here; SetParent relies on that.
bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* node = this; node != nullptr; node = node->parentNode) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

Node* Node::GetChild(std::size_t index) const {
    return index < childNodes.size() ? childNodes[index].get() : nullptr;
}

// A snapshot, so the caller may add, move or remove children while looping over it. The pointers
// do not own the nodes.
std::vector<Node*> Node::children() const {
    std::vector<Node*> list;
    list.reserve(childNodes.size());
    for (const auto& child : childNodes) {
        list.push_back(child.get());
    }
    return list;
}

int Node::GetSiblingIndex() const {
    return parentNode ? static_cast<int>(IndexInParent()) : 0;
}

void Node::SetSiblingIndex(int index) {
    if (parentNode == nullptr) {
        return;
    }
    auto& siblings = parentNode->childNodes;
    std::size_t from = IndexInParent();
    // The list holds at least this node, so the upper bound is never below 0. The index is the
    // place after the move: A to 2 in A, B, C gives B, C, A.
    std::size_t to = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size()) - 1));
    if (from == to) {
        return;
    }
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
    ++parentNode->childRevision;
    ++treeRevision;
    if (Scene* owner = scene()) {
        owner->SubtreeMoved(*this);
    }
    if (subtreeControllers > 0) {
        // A delta of 0 changes no count; the call serves to reach the root's scene, which must
        // hear that the order of controllers has changed.
        if (Scene* owner = parentNode->CountControllers(0)) {
            owner->ControllersChanged();
        }
    }
}

void Node::SetAsLastSibling() {
    if (parentNode != nullptr) {
        SetSiblingIndex(static_cast<int>(parentNode->childNodes.size()) - 1);
    }
}

void Node::Destroy() {
    if (parentNode == nullptr) {
        Log::Get().error("The root node of a scene cannot be destroyed; destroy the scene");
        return;
    }
    if (destroying) {
        return;
    }
    // Set before queueing, so that a repeated call returns early and the node is queued once.
    destroying = true;
    ++parentNode->childRevision;
    if (Scene* owner = scene()) {
        owner->QueueDestroy(*this);
    }
}

// Searches depth first, finishing one child's subtree before the next sibling: an X below the
// first child wins over an X that is the second child. The node itself is not tested, and inactive
// nodes are found too.
Node* Node::Find(std::string_view name) const {
    for (const auto& child : childNodes) {
        if (child->nodeName == name) {
            return child.get();
        }
        if (Node* below = child->Find(name)) {
            return below;
        }
    }
    return nullptr;
}

namespace {

// The child a step of a path names: "Label", or "Branch[3]" for the third child named "Branch".
// A name that itself ends in brackets without a number is looked up as it is.
const Node* NamedChild(const Node& parent, std::string_view step) {
    std::string_view name = step;
    int wanted = 1;
    if (std::size_t open = step.rfind('['); open != std::string_view::npos && step.back() == ']') {
        std::string_view digits = step.substr(open + 1, step.size() - open - 2);
        int count = 0;
        auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // The brackets count as a number only if all of their content parses and is at least 1.
        // "Slot[3]" asks for the third "Slot", while "Slot[0]", "Slot[]" and "Slot[3a]" are taken
        // as plain names.
        if (problem == std::errc() && end == digits.data() + digits.size() && count >= 1) {
            name = step.substr(0, open);
            wanted = count;
        }
    }
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const Node* child = parent.GetChild(i);
        // The countdown moves only on a matching name, so other siblings do not use up the number.
        if (child->name() == name && --wanted == 0) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

// Unlike Find, each step looks among direct children only. An unmatched step gives null.
Node* Node::FindPath(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    const Node* node = this;
    while (node != nullptr) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        // An empty step comes from a leading, trailing or doubled slash, and makes the whole path
        // fail.
        if (step.empty()) {
            return nullptr;
        }
        node = NamedChild(*node, step);
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(node);
}

// Builds the path from the node upwards, leaving out the root, whose own path is therefore empty.
// A step gets a number only when siblings share its name, in the form FindPath reads: the second
// of three "Slot" nodes under "Shop" gives "Shop/Slot[2]".
std::string Node::PathFromRoot() const {
    std::string path;
    for (const Node* at = this; at->parentNode != nullptr; at = at->parentNode) {
        int place = 0;
        int namesakes = 0;
        for (const auto& sibling : at->parentNode->childNodes) {
            if (sibling->name() == at->name()) {
                ++namesakes;
                // Keeps the node's own place while the count runs on, since a later namesake also
                // makes the number necessary.
                place = sibling.get() == at ? namesakes : place;
            }
        }
        std::string step = at->name() + (namesakes > 1 ? "[" + std::to_string(place) + "]" : "");
        path = path.empty() ? step : step + "/" + path;
    }
    return path;
}

// The result is cached with the newest placement stamp between this node and the root. Placing an
// ancestor thus outdates every transform below it without visiting those nodes; this needs each
// new stamp to be higher than the earlier ones.
const Affine2D& Node::WorldTransform() const {
    const std::uint64_t revision = placementRevision();
    if (!worldKnown || worldAt != revision) {
        // The same composition the renderer and the hit test build while they walk down the tree.
        const Affine2D local = Affine2D::Local(*this);
        // The recursion fills the ancestors' caches as well, so siblings asked next reuse the
        // parent's transform.
        world = parentNode != nullptr ? parentNode->WorldTransform().Then(local) : local;
        worldAt = revision;
        worldKnown = true;
    }
    return world;
}

Vec2 Node::position() const {
    return WorldTransform().Apply({});
}

void Node::SetPosition(Vec2 canvas) {
    if (parentNode == nullptr) {
        SetLocalPosition(canvas);
        return;
    }
    // A parent collapsed to a line or a dot has no inverse; the node then stays where it is.
    if (std::optional<Vec2> local = parentNode->WorldTransform().Invert(canvas)) {
        SetLocalPosition(*local);
    }
}

std::uint64_t Node::placementRevision() const {
    std::uint64_t newest = 0;
    for (const Node* node = this; node != nullptr; node = node->parentNode) {
        newest = std::max(newest, node->placed);
    }
    return newest;
}

Vec2 Node::TransformPoint(Vec2 local) const {
    return WorldTransform().Apply(local);
}

// Falls back to a default Vec2 when the transform cannot be inverted, which a caller cannot tell
// from a real answer of that value.
Vec2 Node::InverseTransformPoint(Vec2 canvas) const {
    return WorldTransform().Invert(canvas).value_or(Vec2{});
}

std::vector<Component*> Node::components() const {
    std::vector<Component*> list;
    list.reserve(ownedComponents.size());
    for (const auto& component : ownedComponents) {
        list.push_back(component.get());
    }
    return list;
}

void Node::Attach(std::unique_ptr<Component> component) {
    component->owner = this;
    // Taken before the pointer is moved into the list; the component itself stays at the same
    // address.
    Component& added = *component;
    ownedComponents.push_back(std::move(component));
    ++treeRevision;
    Scene* owner = scene();
    if (owner != nullptr) {
        owner->ComponentMoved(added);
    }
    if (added.input) {
        ++ownInputs;
        // A scroll area counts both as an input and as a scroll, so it raises both totals by 1.
        ownScrolls += added.scroll ? 1 : 0;
        CountInputs(1, added.scroll ? 1 : 0);
    }
    if (added.controller) {
        auto* controller = static_cast<Controller*>(&added);
        ++ownControllers;
        if (Scene* counted = CountControllers(1)) {
            counted->ControllerJoined(*controller);
        }
        // Comes last, when owner and counts are in place, so that Awake finds a consistent tree.
        // Without a scene, Awake runs at once.
        if (owner != nullptr) {
            owner->ControllerAdded(*controller);
        } else {
            controller->RunAwake();
        }
    }
}

// Appends a node's own controllers in the order they were attached, then each child's subtree in
// sibling order. ControllersBefore counts in this same order, so the two must change together.
void Node::CollectControllers(std::vector<Controller*>& into) const {
    if (subtreeControllers == 0) {
        return;
    }
    if (ownControllers > 0) {
        for (const auto& component : ownedComponents) {
            if (component->controller) {
                into.push_back(static_cast<Controller*>(component.get()));
            }
        }
    }
    for (const auto& child : childNodes) {
        child->CollectControllers(into);
    }
}

// Adds delta to this node and all its ancestors, and returns the root's scene, or null, to spare
// callers a second climb.
Scene* Node::CountControllers(std::ptrdiff_t delta) {
    Node* node = this;
    for (;;) {
        std::ptrdiff_t count = static_cast<std::ptrdiff_t>(node->subtreeControllers) + delta;
        node->subtreeControllers = static_cast<std::size_t>(count);
        if (node->parentNode == nullptr) {
            break;
        }
        node = node->parentNode;
    }
    return node->rootOf;
}

// Gives the position of this subtree's first controller in the list CollectControllers makes from
// the root. With 1 controller on the parent, a root, and 2 in the sibling before this node, the
// answer is 3.
std::size_t Node::ControllersBefore() const {
    std::size_t before = 0;
    for (const Node* node = this; node->parentNode != nullptr; node = node->parentNode) {
        const Node& parent = *node->parentNode;
        // A parent's own controllers, then those of the children before this one.
        before += parent.ownControllers;
        for (const auto& sibling : parent.childNodes) {
            if (sibling.get() == node) {
                break;
            }
            before += sibling->subtreeControllers;
        }
    }
    return before;
}

void Node::CountInputs(std::ptrdiff_t inputs, std::ptrdiff_t scrolls) {
    // Ends at once when both changes are 0, so moving a branch without inputs costs no climb.
    for (Node* node = this; (inputs != 0 || scrolls != 0) && node != nullptr; node = node->parentNode) {
        node->subtreeInputs = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(node->subtreeInputs) + inputs);
        node->subtreeScrolls = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(node->subtreeScrolls) + scrolls);
    }
}

void Node::RefreshControllers() {
    std::vector<Controller*> controllers;
    // Gathered before the first callback runs, so a callback that changes the tree does not
    // disturb the walk over it.
    CollectControllers(controllers);
    for (Controller* controller : controllers) {
        controller->RefreshEnabledState();
    }
}

// Hands the child to the caller, or null if it is not a direct child. The detached subtree keeps
// its own totals, which SetParent later adds to the new ancestors.
std::unique_ptr<Node> Node::DetachChild(const Node& child) {
    auto at = std::find_if(childNodes.begin(), childNodes.end(), [&](const auto& c) { return c.get() == &child; });
    if (at == childNodes.end()) {
        return nullptr;
    }
    std::unique_ptr<Node> detached = std::move(*at);
    childNodes.erase(at);
    // Cleared before the refresh below, so the child is treated as a root and its state follows
    // its own active flag alone.
    detached->parentNode = nullptr;
    detached->Placed();
    detached->RefreshActiveInTree();
    ++childRevision;
    ++treeRevision;
    if (Scene* owner = scene()) {
        owner->SubtreeMoved(*detached);
    }
    if (detached->subtreeControllers > 0) {
        // The climb starts at this node, since the detached child no longer leads to the scene.
        if (Scene* owner = CountControllers(-static_cast<std::ptrdiff_t>(detached->subtreeControllers))) {
            std::vector<Controller*> leaving;
            detached->CollectControllers(leaving);
            owner->ControllersLeft(leaving);
        }
    }
    CountInputs(-static_cast<std::ptrdiff_t>(detached->subtreeInputs), -static_cast<std::ptrdiff_t>(detached->subtreeScrolls));
    return detached;
}

// Undoes the counting done in Attach and passes ownership to the caller; null means the component
// is not on this node.
std::unique_ptr<Component> Node::DetachComponent(const Component& component) {
    auto at = std::find_if(ownedComponents.begin(), ownedComponents.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (at == ownedComponents.end()) {
        return nullptr;
    }
    std::unique_ptr<Component> detached = std::move(*at);
    ownedComponents.erase(at);
    ++treeRevision;
    if (Scene* owner = scene()) {
        owner->ComponentMoved(*detached);
    }
    if (detached->input) {
        --ownInputs;
        ownScrolls -= detached->scroll ? 1 : 0;
        CountInputs(-1, detached->scroll ? -1 : 0);
    }
    if (detached->controller) {
        --ownControllers;
        if (Scene* owner = CountControllers(-1)) {
            owner->ControllersLeft({static_cast<Controller*>(detached.get())});
        }
    }
    return detached;
}

// Needs a parent; callers check for one first.
std::size_t Node::IndexInParent() const {
    const auto& siblings = parentNode->childNodes;
    auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    return static_cast<std::size_t>(at - siblings.begin());
}
