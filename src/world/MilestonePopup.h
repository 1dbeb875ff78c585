#pragma once

#include <vector>

#include "platform/engine/Singleton.h"

class PreferenceStore;
class Text;

// The popup that pays a branch milestone in tree coins. A reward waits in the preference store
// from the moment its branch is unlocked until OK pays it, so that a game closed before OK shows
// it again at the next start, and pays it once.
class MilestonePopup : public Singleton<MilestonePopup> {
public:
    // The rewards waiting for their OK, oldest first: [{"branch": 5, "treereward": 0.5}, ...].
    static constexpr const char* kPendingKey = "pendingMilestones";

    // Wired by the scene builder; the popup is the node this controller is on.
    Text* treeCoin = nullptr;
    PreferenceStore* store = nullptr;
    // The shown reward, in trees.
    float coin = 0.0f;

    void Awake() override;

    // Keeps the reward of branch brunchNo until it is paid, and shows it unless another is shown.
    void Offer(int brunchNo, float reward);
    // Shows the oldest reward still waiting, if any.
    void ShowPending();
    // Writes the reward as a whole number of tree coins.
    void SetTreeCoin(int RewardCoin);
    // Pays the shown reward, closes, and shows the next one waiting.
    void ClickOnOkayButton();

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    struct Pending {
        int branch = 0;
        float treereward = 0.0f;
    };

    // The waiting rewards, read from the store once; every change is written back at once.
    std::vector<Pending>& Waiting();
    std::vector<Pending> ReadPending() const;
    void WritePending();
    void Show(const Pending& reward);

    std::vector<Pending> pending;
    bool pendingRead = false;
};
