#pragma once

#include <string>
#include <vector>

class Node;

// The trunk and branch looks that repeat every four branches up the tree.
struct TreeLooks {
    static constexpr int kLooks = 4;
    // The branch container holds two fixed children besides the branches: the top and the base.
    static constexpr int kFixedChildren = 2;

    // Gives trunkImage's node trunk look `index` and its first child the branch look `index`.
    static void Apply(Node& trunkImage, const std::vector<std::string>& trunks, const std::vector<std::string>& branches,
                      int index);
    // The branches in a branch container.
    static int BranchCount(const Node& container);
};
