/*
 * Pays milestone rewards one at a time from a queue held in memory and mirrored in the preference
 * store. Offer adds at the back and ShowPending brings up what an earlier run left, so the front
 * entry is the one the popup shows. ClickOnOkayButton pays that entry, stores the shortened queue
 * and shows the next. These three reach the queue through Waiting, which reads the store on first
 * use; without a store the queue lasts only for the run.
 */
#include "world/MilestonePopup.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "economy/GameUtilities.h"
#include "economy/Rounding.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "platform/store/KeepAside.h"
#include "platform/store/PreferenceStore.h"
#include "shell/SoundManager.h"
#include "world/TreeController.h"

namespace {

constexpr const char* kOpenSound = "Srprise";
// Where a waiting list that cannot be read is kept before a new one replaces it.
constexpr const char* kUnreadableSuffix = ".unreadable";

}  // namespace

void MilestonePopup::Awake() { KeepFirstInstance(); }

void MilestonePopup::Offer(int brunchNo, float reward) {
    std::vector<Pending>& waiting = Waiting();
    // One entry per branch: offering a branch again while it waits adds no second reward and keeps
    // the first amount. With branch 5 queued at 0.5, an offer of branch 5 at 0.7 leaves 0.5.
    bool known = std::any_of(waiting.begin(), waiting.end(),
                             [brunchNo](const Pending& entry) { return entry.branch == brunchNo; });
    if (!known) {
        waiting.push_back({brunchNo, reward});
        WritePending();
    }
    // An open popup already shows the front entry and the new one went to the back, so nothing has
    // to be redrawn.
    if (!node()->activeSelf()) {
        Show(waiting.front());
    }
}

void MilestonePopup::ShowPending() {
    const std::vector<Pending>& waiting = Waiting();
    if (!waiting.empty() && !node()->activeSelf()) {
        Show(waiting.front());
    }
}

void MilestonePopup::SetTreeCoin(int RewardCoin) { GameUtilities::String::ToText(treeCoin, std::to_string(RewardCoin)); }

void MilestonePopup::ClickOnOkayButton() {
    // A second press in the same frame, or Back once it has closed, pays nothing.
    if (!node()->activeSelf()) {
        return;
    }
    node()->SetActive(false);
    std::vector<Pending>& waiting = Waiting();
    if (waiting.empty()) {
        return;
    }
    // Paid and taken off the list within one call: a quit comes between frames, never between the two.
    float reward = waiting.front().treereward;
    // The amount is copied out above because erasing destroys the entry that held it.
    waiting.erase(waiting.begin());
    TreeController::Instance().UpdateTree(reward);
    WritePending();
    if (!waiting.empty()) {
        Show(waiting.front());
    }
}

void MilestonePopup::Show(const Pending& reward) {
    coin = reward.treereward;
    SetTreeCoin(TruncToInt(coin * TreeController::kCoinsPerTree));
    node()->SetActive(true);
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(kOpenSound);
    }
}

std::vector<MilestonePopup::Pending>& MilestonePopup::Waiting() {
    if (!pendingRead) {
        pending = ReadPending();
        pendingRead = true;
    }
    return pending;
}

std::vector<MilestonePopup::Pending> MilestonePopup::ReadPending() const {
    std::vector<Pending> stored;
    std::string text = store != nullptr ? store->GetString(kPendingKey) : std::string();
    if (text.empty()) {
        return stored;
    }
    // With exceptions turned off, broken text parses to a discarded value, which is no array
    // either, so one check covers both cases. The text stays in the store until WritePending moves
    // it aside.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) {
        Log::Get().error("The milestone rewards waiting for their OK cannot be read: {0}", text);
        return stored;
    }
    for (const nlohmann::json& entry : parsed) {
        if (!entry.is_object() || !entry.contains("branch") || !entry["branch"].is_number_integer() ||
            !entry.contains("treereward") || !entry["treereward"].is_number()) {
            Log::Get().error("A waiting milestone reward is not a branch with a tree reward: {0}", entry.dump());
            continue;
        }
        stored.push_back({entry["branch"].get<int>(), entry["treereward"].get<float>()});
    }
    return stored;
}

void MilestonePopup::WritePending() {
    if (store == nullptr) {
        return;
    }
    std::string old = store->GetString(kPendingKey);
    // ReadPending leaves unreadable text where it is, so it has to be kept elsewhere before this
    // write replaces it. If that fails, the queue lives on in memory only.
    if (!old.empty() && !nlohmann::json::parse(old, nullptr, false).is_array()) {
        std::optional<std::string> aside = KeepAside(*store, kPendingKey, std::string(kPendingKey) + kUnreadableSuffix);
        if (!aside) {
            Log::Get().error("The unreadable milestone rewards under {0} cannot be kept aside; they are left as they are "
                             "and the rewards waiting now are not stored",
                             kPendingKey);
            return;
        }
        Log::Get().warn("The unreadable milestone rewards under {0} are kept under {1}", kPendingKey, *aside);
    }
    if (pending.empty()) {
        store->DeleteKey(kPendingKey);
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const Pending& waiting : pending) {
        // Each inner pair starts with a string, so the library builds an object from the two pairs
        // rather than a nested array.
        list.push_back({{"branch", waiting.branch}, {"treereward", waiting.treereward}});
    }
    store->SetString(kPendingKey, list.dump());
}

void MilestonePopup::RequiredFields(Wiring& wiring) const { wiring.Need("treeCoin", treeCoin).Need("store", store); }
