#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Affine2D.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vec2.h"

class Controller;
class Scene;

// A named scene object: an active flag, a parent, owned children in sibling order, a transform
// and owned components. Every node lives in a scene: the scene makes the root, AddChild the rest.
// Finding by name, by path and by component type includes inactive nodes.
// Positions are in canvas units; a node's local position places its pivot in its parent's space,
// and rotation is in degrees, counter-clockwise when y points up.
class Node : public Object {
public:
    ~Node() override;

    const std::string& name() const { return nodeName; }
    void SetName(std::string name);

    // The node's own flag; hidden nodes and their subtrees get no Update and are not drawn.
    bool activeSelf() const { return active; }
    // Active, and so is every ancestor; kept up to date by SetActive and every move, so reading it is cheap.
    bool activeInHierarchy() const { return activeInTree; }
    void SetActive(bool active);

    Node* parent() const { return parentNode; }
    // The scene this node belongs to; nullptr only while its scene is being torn down.
    Scene* scene() const;

    // A new active child at the end of the sibling order.
    Node* AddChild(std::string name);
    // Moves this node (with its subtree) under newParent at a sibling position (-1 = last),
    // keeping its local transform. Refused with a logged error for the root, or when newParent
    // is this node or below it.
    bool SetParent(Node& newParent, int siblingIndex = -1);
    // True when this node is `ancestor` or lies below it.
    bool IsChildOf(const Node& ancestor) const;

    std::size_t childCount() const { return childNodes.size(); }
    // The child at that sibling position, or nullptr past the end.
    Node* GetChild(std::size_t index) const;
    std::vector<Node*> children() const;
    int GetSiblingIndex() const;
    // Moves this node among its siblings; the index is clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Moves on whenever a child is added, removed, moved among its siblings, marked for
    // destruction or resized, so a layout of the children can be redone only when it moves.
    std::uint64_t childrenRevision() const { return childRevision; }
    // Moves on whenever a node anywhere is added, removed, moved, reordered or renamed, or a
    // component added or removed: what a search by name or type found stays right until it moves.
    static std::uint64_t TreeRevision() { return treeRevision; }

    // Something on this node or below it takes input (see Component's takesInput): a subtree
    // without one can be passed over by a hit test.
    bool holdsInput() const { return subtreeInputs > 0; }
    // A scroll area is on this node or below it.
    bool holdsScrollArea() const { return subtreeScrolls > 0; }
    // The same for this node alone.
    bool takesInput() const { return ownInputs > 0; }
    bool hasScrollArea() const { return ownScrolls > 0; }

    // Removes this node and its subtree at the end of the frame; until then it is still found.
    void Destroy();
    bool isDestroying() const { return destroying; }

    // The first descendant with that name, depth first in sibling order.
    Node* Find(std::string_view name) const;
    // A path of child names from this node, such as "Panel/Label". A step "Branch[3]" is the third
    // child of that name, for children that share one (counted from 1 in sibling order).
    Node* FindPath(std::string_view path) const;
    // The path FindPath follows from the scene's root to this node, with a step's place among its
    // namesakes ("Branch[2]") where siblings share its name; "" for a root.
    std::string PathFromRoot() const;

    Vec2 localPosition() const { return place; }
    void SetLocalPosition(Vec2 position) {
        place = position;
        Placed();
    }
    // Position in the canvas (scene) space.
    Vec2 position() const;
    // Moves the node to a canvas position. Under a parent scaled to zero it stays where it is.
    void SetPosition(Vec2 position);
    Vec2 localScale() const { return scaling; }
    void SetLocalScale(Vec2 scale) {
        scaling = scale;
        Placed();
    }
    void SetLocalScale(float scale) { SetLocalScale(Vec2{scale, scale}); }
    float rotation() const { return angle; }
    void SetRotation(float degrees) {
        angle = degrees;
        Placed();
    }
    // Mirrored left to right: the 180-degree turn of a walker that faces the other way.
    bool flipped() const { return mirrored; }
    void SetFlipped(bool flipped) {
        mirrored = flipped;
        Placed();
    }
    // Width and height, drawn around the pivot.
    Vec2 size() const { return extent; }
    void SetSize(Vec2 size) {
        if (size != extent && parentNode != nullptr) {
            ++parentNode->childRevision;
        }
        extent = size;
        Placed();
    }
    // The point of the rectangle the position places: (0, 0) bottom left, (0.5, 0.5) the centre.
    Vec2 pivot() const { return pivotPoint; }
    void SetPivot(Vec2 pivot) {
        pivotPoint = pivot;
        Placed();
    }
    // Moves on whenever this node or one above it is placed, scaled, turned, mirrored, resized,
    // given another pivot or moved to another parent: where it stands on the canvas, and its
    // rectangle, stay as they were until then.
    std::uint64_t placementRevision() const;
    // The map from this node's space to the canvas: the composition of the Local maps from the
    // root down, kept until placementRevision moves.
    const Affine2D& WorldTransform() const;
    // Converts a point in this node's local space to canvas space and back. A node scaled to zero
    // (or under one) maps every canvas point to its local origin.
    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 canvas) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* added = component.get();
        Attach(std::move(component));
        return added;
    }
    // The component as a T, or nullptr: a dynamic_cast that asks each dynamic type only once.
    template <class T>
    static T* As(Component* component) {
        if constexpr (std::is_base_of_v<Component, T> && !std::is_polymorphic_v<T>) {
            return dynamic_cast<T*>(component);
        } else if constexpr (std::is_base_of_v<Component, T>) {
            // The answers by type, with a few slots in front that a walk over a tree hits mostly.
            struct Slot {
                const std::type_info* type = nullptr;
                bool derives = false;
            };
            thread_local Slot recent[64];
            thread_local std::unordered_map<const std::type_info*, bool> derives;
            const std::type_info* type = &typeid(*component);
            Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
            if (slot.type != type) {
                auto known = derives.find(type);
                if (known == derives.end()) {
                    known = derives.emplace(type, dynamic_cast<T*>(component) != nullptr).first;
                }
                slot = {type, known->second};
            }
            return slot.derives ? static_cast<T*>(component) : nullptr;
        } else {
            return dynamic_cast<T*>(component);
        }
    }
    // The first component of type T on this node.
    template <class T>
    T* GetComponent() const {
        for (const auto& component : ownedComponents) {
            if (auto* found = As<T>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : ownedComponents) {
            if (auto* match = As<T>(component.get())) {
                found.push_back(match);
            }
        }
        return found;
    }
    // The first T on this node or below it, depth first in sibling order.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : childNodes) {
            if (T* below = child->GetComponentInChildren<T>()) {
                return below;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> found = GetComponents<T>();
        for (const auto& child : childNodes) {
            auto below = child->GetComponentsInChildren<T>();
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    std::vector<Component*> components() const;

private:
    friend class Scene;

    explicit Node(std::string name);

    void Attach(std::unique_ptr<Component> component);
    // Every controller in this subtree, depth first in sibling order; skips subtrees without one.
    void CollectControllers(std::vector<Controller*>& into) const;
    // Adds delta to the controller counts of this node and its ancestors; the scene they belong
    // to, which the caller tells what changed (Scene::ControllersChanged and the like).
    Scene* CountControllers(std::ptrdiff_t delta);
    // How many controllers come before this node's own in the depth-first order of its tree.
    std::size_t ControllersBefore() const;
    // Adds the deltas to the input and scroll-area counts of this node and its ancestors.
    void CountInputs(std::ptrdiff_t inputs, std::ptrdiff_t scrolls);
    void RefreshControllers();
    std::unique_ptr<Node> DetachChild(const Node& child);
    std::unique_ptr<Component> DetachComponent(const Component& component);
    std::size_t IndexInParent() const;
    // Recomputes activeInTree here and below after this node's flag or parent changed.
    void RefreshActiveInTree();

    std::string nodeName;
    bool active = true;
    bool activeInTree = true;
    bool destroying = false;
    Node* parentNode = nullptr;
    // Set on the root only: the scene that owns it.
    Scene* rootOf = nullptr;
    std::vector<std::unique_ptr<Node>> childNodes;
    std::vector<std::unique_ptr<Component>> ownedComponents;
    // Controllers among ownedComponents, and on this node and everywhere below it.
    std::size_t ownControllers = 0;
    std::size_t subtreeControllers = 0;
    // Components taking input on this node and everywhere below it.
    std::size_t subtreeInputs = 0;
    std::size_t subtreeScrolls = 0;
    std::size_t ownInputs = 0;
    std::size_t ownScrolls = 0;
    std::uint64_t childRevision = 0;
    static inline std::uint64_t treeRevision = 0;
    // The latest change of this node's own placement, numbered across all nodes, so that the
    // newest of a chain tells whether any of them changed.
    void Placed() { placed = ++lastPlaced; }
    std::uint64_t placed = 0;
    static inline std::uint64_t lastPlaced = 0;
    // WorldTransform as of the placement revision `worldAt`, when worldKnown.
    mutable Affine2D world;
    mutable std::uint64_t worldAt = 0;
    mutable bool worldKnown = false;

    Vec2 place;
    Vec2 scaling{1.0f, 1.0f};
    Vec2 extent;
    Vec2 pivotPoint{0.5f, 0.5f};
    float angle = 0.0f;
    bool mirrored = false;
};

// Shows or hides a node that a scene builder may have left unset; nothing happens for none.
inline void SetShown(Node* node, bool shown) {
    if (node != nullptr) {
        node->SetActive(shown);
    }
}
