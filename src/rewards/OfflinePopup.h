#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Singleton.h"
#include "platform/engine/Task.h"

class Clock;
class CoinItemPool;
class Node;
class PreferenceStore;
class Text;
struct Configuration;

// The earnings of the time the game was away, offered when the player comes back: taken once, or
// doubled after a rewarded video, and paid by flying coins. What was offered and not taken yet,
// and what was taken and has not landed yet, is kept in the preference store as it changes, so
// that a quit at any moment neither loses it nor pays it twice.
class OfflinePopup : public Singleton<OfflinePopup> {
public:
    // The preference entry of the earnings on their way to the player.
    static constexpr const char* kLedgerKey = "OfflineEarnings";
    // Play time between the scene's start and the offer.
    static constexpr double kStartDelaySeconds = 0.5;
    // Coins a payment flies in.
    static constexpr int kCoins = 15;
    static constexpr const char* kScreenName = "WelcomePopupAd";

    // The earnings on their way, as stored. The absence is measured from the world's save stamp;
    // measuredFrom and measured say how much of the absence since that stamp is counted already,
    // so that a stamp left unrenewed (the save failed, or the game stopped before its next save)
    // is not paid again.
    struct Ledger {
        // Offered and not taken yet: the single amount.
        double unclaimed = 0.0;
        // Seconds of absence in unclaimed, which the time limit applies to as a whole.
        int paidTime = 0;
        // Taken, and not landed yet.
        double payout = 0.0;
        std::string measuredFrom;
        int measured = 0;

        bool operator==(const Ledger&) const = default;
    };

    // Wired by the scene builder.
    const Configuration* config = nullptr;
    PreferenceStore* store = nullptr;
    const Clock* clock = nullptr;
    Node* popup = nullptr;
    Text* offlineCash = nullptr;
    Text* rewardedCash = nullptr;
    CoinItemPool* coinItemPool = nullptr;
    // Where the coins fly to: the fruit counter.
    Node* targetCoinLabel = nullptr;
    Node* GetFreeButton = nullptr;
    // Hidden whenever the popup opens.
    std::vector<Node*> getItFreeObjects;
    // Opens the share invitation after a collect, for a player who has planted a tree coin.
    std::function<void()> shareInvitation;
    // The free spins waiting on the wheel; the wheel opens after a collect when there are some.
    std::function<int()> pendingSpins;
    std::function<void()> openSpinWheel;

    // The single amount of the popup now shown; 0 otherwise.
    double offlineCashGain = 0.0;

    void Awake() override;
    // Offers the earnings shortly after the start, unless the introduction shows.
    void Start() override;
    // On the return from the background, once the boosts have taken the absence off.
    void OnApplicationPause(bool paused) override;

    // Adds the absence since the last save to what is offered, and opens the popup when
    // something is due.
    void Show();
    // Takes what is offered times factor: the coins fly and pay it, and the popup closes.
    void Close(int factor);
    // The doubled collect: after a rewarded video watched to its end, or at once when none is ready.
    void GetItFree();

    bool isShowing() const;
    const Ledger& ledger() const { return ledger_; }

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    Task ShowAtStart();
    Task ShowAfterResume();
    // Counts the absence since the world's save stamp into the ledger; false when none is due.
    bool TakeUpAbsence();
    void Pay(double amount);
    void Landed(double share);
    void ReadLedger();
    void WriteLedger();

    Ledger ledger_;
    bool ledgerRead = false;
    // False when an unreadable ledger could not be kept aside: it is then never overwritten.
    bool ledgerKept = true;
};
