#pragma once

#include <functional>

class Node;

// A view template: builds one copy of a designed subtree under a given parent, the way the
// content builders make a branch view from `kitchenTemplate` under `kitchenContent`.
class Template {
public:
    // Creates the subtree under `parent` (as a new child or deeper) and returns its top node.
    using Builder = std::function<Node*(Node& parent)>;

    Template() = default;
    explicit Template(Builder builder);

    // The new copy's top node, or nullptr (with a logged error) for an empty template.
    // Controllers it adds wake only after the builder has wired them, as in a scene build.
    Node* Instantiate(Node& parent) const;
    explicit operator bool() const { return static_cast<bool>(builder); }

private:
    Builder builder;
};
