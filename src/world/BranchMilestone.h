#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Singleton.h"

class MilestonePopup;
class Node;

// The branch numbers whose unlocking pays a tree reward, in the order the table was read.
// Empty until a table arrives: then no branch pays one. It also keeps the markers of the next
// milestone above the tree current as the branch count changes.
class BranchMilestone : public Singleton<BranchMilestone> {
public:
    // The reward of one milestone, in trees.
    struct TreesData {
        float treereward = 0.0f;
    };

    // Branch number in decimal, with its reward.
    std::vector<std::pair<std::string, TreesData>> bruchRewards;
    // Shown when the next branch pays a milestone; wired by the scene builder.
    Node* flag = nullptr;
    // Element 0 announces the next branch milestone; its child "BranchNo" holds the text.
    std::vector<Node*> branchMilestones;
    // Pays the milestone of a branch just unlocked; wired by the scene builder.
    MilestonePopup* mileStonePopup = nullptr;
    // The remote table's text for this run, read as the scene starts; empty or unset: no milestones.
    std::function<std::string()> milestoneData;

    // Loads the remote table before the hub first asks it.
    void Start() override;
    // Offers the reward of the branch just unlocked, the brunchNo-th, when it is a milestone.
    void PayMilestone(int brunchNo);
    // Shows again a reward that an earlier session unlocked but did not pay.
    void OfferPendingReward();

    // Shows the flag and the announcement of the next milestone for a tree of branchCount branches.
    void HandleBranchMilestone(int branchCount);

    // Replaces the table with the JSON object Data ({"5": {"treereward": 0.5}, ...}); an empty Data
    // changes nothing, and neither does one that cannot be read (the reason is logged).
    void HandleData(const std::string& Data);
    bool HasMilestone(int brunchNo) const;
    // The reward of that branch's milestone; 0 when it has none.
    float RewardAmount(int brunchNo) const;
    // The first milestone in table order at brunchNo or above; 0 when there is none.
    int GetBranchNo(int brunchNo) const;

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    const TreesData* Find(int brunchNo) const;
};
