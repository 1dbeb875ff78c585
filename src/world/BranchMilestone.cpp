/*
 * Keeps a table of milestone rewards read from JSON and answers from it which branches pay. Start
 * feeds the text to HandleData, which replaces the table; PayMilestone looks a branch up and hands
 * its reward to the popup, while HandleBranchMilestone uses the same table to set the flag and the
 * banner. Lookups parse the text keys again and scan in table order, so that order decides which
 * entry wins.
 */
#include "world/BranchMilestone.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "economy/GameUtilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "world/MilestonePopup.h"

namespace {

// A branch number written in decimal, or nothing.
std::optional<int> BranchNumber(const std::string& text) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be the number: "12" passes, while "12a" stops at the "a" and is refused,
    // as is an empty text.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// A tree reward the counter can pay: a finite number of trees, none below zero.
bool IsReward(float trees) { return std::isfinite(trees) && trees >= 0.0f; }

}  // namespace

void BranchMilestone::Start() {
    if (milestoneData) {
        HandleData(milestoneData());
    }
}

void BranchMilestone::PayMilestone(int brunchNo) {
    if (mileStonePopup != nullptr && HasMilestone(brunchNo)) {
        mileStonePopup->Offer(brunchNo, RewardAmount(brunchNo));
    }
}

void BranchMilestone::OfferPendingReward() {
    if (mileStonePopup != nullptr) {
        mileStonePopup->ShowPending();
    }
}

void BranchMilestone::HandleData(const std::string& Data) {
    if (Data.empty()) {
        return;
    }
    // Ordered: the table keeps the order in which the milestones were written.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(Data, nullptr, false);
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // either, so broken text and a valid array both end here.
    if (!parsed.is_object()) {
        Log::Get().warn("The branch milestones are not a JSON object; the table stays as it was");
        return;
    }
    // Filled aside and moved in at the end, so entries from the earlier table never mix with new
    // ones. If every entry is refused, the table becomes empty.
    std::vector<std::pair<std::string, TreesData>> table;
    for (const auto& [key, value] : parsed.items()) {
        // The order of the tests matters: the member may be read only once value is known to be an
        // object that contains it.
        if (!BranchNumber(key) || !value.is_object() || !value.contains("treereward") ||
            !value["treereward"].is_number() || !IsReward(value["treereward"].get<float>())) {
            Log::Get().warn("The branch milestone \"{0}\" is not a branch number with a tree reward; it is left out",
                            key);
            continue;
        }
        table.push_back({key, {value["treereward"].get<float>()}});
    }
    bruchRewards = std::move(table);
}

bool BranchMilestone::HasMilestone(int brunchNo) const { return Find(brunchNo) != nullptr; }

float BranchMilestone::RewardAmount(int brunchNo) const {
    const TreesData* reward = Find(brunchNo);
    return reward ? reward->treereward : 0.0f;
}

int BranchMilestone::GetBranchNo(int brunchNo) const {
    for (const auto& [key, reward] : bruchRewards) {
        int number = BranchNumber(key).value_or(0);
        // Takes the first match, not the smallest: with keys "10" then "5", asking for 3 gives 10.
        if (number >= brunchNo) {
            return number;
        }
    }
    return 0;
}

const BranchMilestone::TreesData* BranchMilestone::Find(int brunchNo) const {
    for (const auto& [key, reward] : bruchRewards) {
        // A key that is not a number gives an empty optional, which equals no int, so it never
        // matches.
        if (BranchNumber(key) == brunchNo) {
            return &reward;
        }
    }
    return nullptr;
}

void BranchMilestone::HandleBranchMilestone(int branchCount) {
    // The flag looks only at the very next branch, the banner at any later one. With milestones 5
    // and 10, a count of 4 shows the flag and "at # 5"; a count of 5 hides the flag and shows "at
    // # 10".
    int next = branchCount + 1;
    if (flag != nullptr) {
        flag->SetActive(HasMilestone(next));
    }
    int branchNo = GetBranchNo(next);
    if (branchMilestones.empty() || branchMilestones.front() == nullptr) {
        return;
    }
    Node* banner = branchMilestones.front();
    banner->SetActive(branchNo != 0);
    if (branchNo == 0) {
        return;
    }
    if (Node* label = banner->Find("BranchNo")) {
        if (Text* text = label->GetComponent<Text>()) {
            GameUtilities::String::ToText(*text, "at # " + std::to_string(branchNo));
        }
    }
}

void BranchMilestone::RequiredFields(Wiring& wiring) const {
    wiring.Need("flag", flag)
        .Need("branchMilestones", !branchMilestones.empty())
        .Need("mileStonePopup", mileStonePopup);
}
