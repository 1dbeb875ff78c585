/*
 * Works out what the world earned while the player was away, offers it in a popup and pays it out,
 * with the account kept in a ledger in the preference store. Show reads the ledger, lets
 * TakeUpAbsence add new earnings to the unclaimed amount, and opens the popup. Close moves that
 * amount to the payout and calls Pay, and Landed lowers the payout as shares arrive. What is left
 * of a payout when the game stops is paid by ShowAtStart in the next session.
 */
#include "rewards/OfflinePopup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "online/AdController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/TaskWaits.h"
#include "platform/store/KeepAside.h"
#include "platform/store/PreferenceStore.h"
#include "rewards/CoinItemPool.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kScreenClass = "Popups";
// The planted-tree count the tree counter keeps; a tree coin is a hundredth of it.
constexpr const char* kTreeCountKey = "TreeCount";
// Where a ledger that cannot be read is kept as it was, so that its amounts can be recovered.
constexpr const char* kUnreadableLedgerKey = "OfflineEarnings.unreadable";
// Less than this is what rounding leaves of a payment that has landed.
constexpr double kLandedRest = 1e-6;

// The sum of the running boosts' multipliers, 1 when none runs.
int BoostSum(const BoostData& boost) {
    // Multipliers are added, not multiplied: x2 and x3 together give 5. The sum is taken in 64
    // bits and then held between 1 and the largest int.
    long long sum = 0;
    for (const Boost& running : boost.boosts) {
        sum += running.effective;
    }
    return sum == 0 ? 1 : static_cast<int>(std::clamp<long long>(sum, 1, std::numeric_limits<int>::max()));
}

// Reads all five fields or returns nothing, with the reason for the first bad one in the error
// text. A missing field counts as bad, so a new required field would make ledgers stored without
// it unreadable.
std::optional<OfflinePopup::Ledger> ParseLedger(const std::string& text, std::string* error) {
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        *error = "it is not a JSON object";
        return std::nullopt;
    }
    OfflinePopup::Ledger ledger;
    auto number = [&json, error](const char* key, double& into) {
        auto found = json.find(key);
        if (found == json.end() || !found->is_number() || !std::isfinite(found->get<double>()) ||
            found->get<double>() < 0.0) {
            *error = std::string("\"") + key + "\" is not an amount of fruit";
            return false;
        }
        into = found->get<double>();
        return true;
    };
    auto seconds = [&json, error](const char* key, int& into) {
        auto found = json.find(key);
        if (found == json.end() || !found->is_number_integer() || found->get<long long>() < 0 ||
            found->get<long long>() > std::numeric_limits<int>::max()) {
            *error = std::string("\"") + key + "\" is not a number of seconds";
            return false;
        }
        into = found->get<int>();
        return true;
    };
    auto from = json.find("measuredFrom");
    if (from == json.end() || !from->is_string()) {
        *error = "\"measuredFrom\" is not a time stamp";
        return std::nullopt;
    }
    ledger.measuredFrom = from->get<std::string>();
    if (!number("unclaimed", ledger.unclaimed) || !number("payout", ledger.payout) ||
        !seconds("paidTime", ledger.paidTime) || !seconds("measured", ledger.measured)) {
        return std::nullopt;
    }
    return ledger;
}

}  // namespace

void OfflinePopup::Awake() { KeepFirstInstance(); }

void OfflinePopup::Start() { StartTask(ShowAtStart()); }

void OfflinePopup::OnApplicationPause(bool paused) {
    if (!paused) {
        StartTask(ShowAfterResume());
    }
}

Task OfflinePopup::ShowAtStart() {
    co_await Wait(kStartDelaySeconds);
    if (!GameManager::Instance().HasWorld()) {
        co_return;
    }
    ReadLedger();
    // Coins that were still flying when the game stopped land now.
    if (ledger_.payout > 0.0) {
        // Paid ahead of the onboarding check, so that only the popup is held back by that screen.
        // The payout is not lowered here; Landed does that.
        Pay(ledger_.payout);
    }
    Node* onboarding = GameManager::Instance().OnBoardingScreen;
    if (onboarding != nullptr && onboarding->activeInHierarchy()) {
        co_return;
    }
    Show();
}

Task OfflinePopup::ShowAfterResume() {
    // The boosts and the barrier take the absence off in the same notification; the offer follows them.
    co_await NextFrame();
    Show();
}

bool OfflinePopup::isShowing() const { return popup != nullptr && popup->activeSelf(); }

void OfflinePopup::Show() {
    if (config == nullptr || clock == nullptr || !GameManager::Instance().HasWorld()) {
        return;
    }
    ReadLedger();
    // Needs the ledger read first, since it compares with the stretch already measured. Its result
    // is not used: an amount left unclaimed earlier is offered even when this absence adds
    // nothing.
    TakeUpAbsence();
    if (ledger_.unclaimed <= 0.0) {
        return;
    }
    offlineCashGain = ledger_.unclaimed;
    GameUtilities::String::ToText(offlineCash, GameUtilities::Currencies::Convert(offlineCashGain));
    GameUtilities::String::ToText(rewardedCash, GameUtilities::Currencies::Convert(offlineCashGain * 2.0));
    if (popup != nullptr && !popup->activeSelf()) {
        popup->SetActive(true);
        Tracking::Instance().ScreenVisit(kScreenName, kScreenClass);
    }
    if (GetFreeButton != nullptr) {
        GetFreeButton->SetActive(true);
    }
    for (Node* hidden : getItFreeObjects) {
        if (hidden != nullptr) {
            hidden->SetActive(false);
        }
    }
}

bool OfflinePopup::TakeUpAbsence() {
    const Restaurant& world = GameManager::Instance().World();
    int sinceStamp = GameUtilities::DateTime::Offline(world.dateTime, *clock);
    // Time already measured from the same stamp is taken off: 5000 s since the stamp with 2000 s
    // measured leave 3000 s. A new stamp starts from 0.
    int counted = world.dateTime == ledger_.measuredFrom ? ledger_.measured : 0;
    long long away = static_cast<long long>(sinceStamp) - counted;
    // A stretch below the minimum is not marked as measured, so it still counts at the next call
    // with the same stamp. A device clock set back can give a negative value, which ends here too.
    if (away <= 0 || world.idleCash <= 0.0 || away < config->general.minOfflineTime) {
        return false;
    }
    // The time limit holds for everything offered at once, however many absences it gathers.
    int room = std::max(0, config->general.maxOfflineTime - ledger_.paidTime);
    // With a limit of 7200 s and 6000 s already on offer, 3000 s away are paid as 1200 s.
    int paid = static_cast<int>(std::min<long long>(away, room));
    const BoostData& boost = world.boost;
    // Running boosts of x2 and x3 with a boostIncomeEffective of 2 give a factor of 10. The boosts
    // are taken as they stand now and applied to the whole paid stretch.
    double factor = static_cast<double>(BoostSum(boost)) *
                    (boost.boostRemaining != 0 ? config->boost.boostIncomeEffective : 1);
    double amount = world.idleCash * static_cast<double>(paid) * factor;
    ledger_.unclaimed += amount;
    ledger_.paidTime += paid;
    ledger_.measuredFrom = world.dateTime;
    // The whole stretch is marked as measured, including the part beyond the limit, so that part
    // is not offered again after a claim.
    ledger_.measured = sinceStamp;
    WriteLedger();
    Log::Get().info("Offline earnings offered: {0} fruit for {1} s of {2} s away; {3} waiting in all", amount, paid,
                    away, ledger_.unclaimed);
    return true;
}

void OfflinePopup::Close(int factor) {
    ReadLedger();
    double amount = ledger_.unclaimed * factor;
    // Clearing the amount makes a second Close pay nothing, and clearing paidTime gives the next
    // offer the full time limit. The measured stretch stays, so the absence just taken is not
    // counted twice.
    ledger_.unclaimed = 0.0;
    ledger_.paidTime = 0;
    offlineCashGain = 0.0;
    if (amount > 0.0) {
        // Recorded as payout and stored before the payment starts, so that a stop while coins are
        // flying leaves the rest in the ledger. An offer of 150 closed with factor 2 adds 300.
        ledger_.payout += amount;
        WriteLedger();
        Log::Get().info("Offline earnings taken: {0} fruit", amount);
        Pay(amount);
    }
    if (popup != nullptr) {
        popup->SetActive(false);
    }
    Tracking::Instance().InteractionEvent("ClosePopup", kScreenName);
    float trees = store != nullptr ? store->GetFloat(kTreeCountKey, 0.0f) : 0.0f;
    // Needs at least one whole tree coin: a stored 0.25 gives 25 and invites, 0.005 gives 0 and
    // does not.
    if (std::trunc(trees * 100.0f) > 0.0f && shareInvitation) {
        shareInvitation();
    }
    if (pendingSpins && pendingSpins() > 0 && openSpinWheel) {
        openSpinWheel();
    }
}

void OfflinePopup::GetItFree() {
    Tracking::Instance().InteractionEvent("GetItFree", kScreenName);
    // Each step runs in the callback of the one before: the sponsor screen, then the video, then
    // the claim. Close reads the amount only then, so earnings added in the meantime are doubled
    // as well.
    GameManager::Instance().ShowSponserScreen([this] {
        AdController::Instance().ShowRewardVideoAd([this] {
            // Taken meanwhile (the popup closed): the video doubles nothing that is gone.
            if (isShowing()) {
                Close(2);
            }
        });
    });
}

void OfflinePopup::Pay(double amount) {
    if (coinItemPool == nullptr || targetCoinLabel == nullptr) {
        // Without the coin view the amount is handed over in one step and lands whole, so the
        // ledger is settled in the same way.
        GameManager::Instance().SetCash(amount);
        Landed(amount);
        return;
    }
    // The shares reported back must add up to the amount, or the payout would not return to zero
    // and the rest would be paid at the next start.
    coinItemPool->Pool(*targetCoinLabel, amount, false, kCoins, [this](double share) { Landed(share); });
}

void OfflinePopup::Landed(double share) {
    ledger_.payout -= share;
    // Subtracting shares can leave a tiny rest on either side of zero: 0.3 less three times 0.1 is
    // about -3e-17. Stored as a negative number it would make ParseLedger reject the whole ledger.
    if (std::abs(ledger_.payout) < kLandedRest) {
        ledger_.payout = 0.0;
    }
    WriteLedger();
}

void OfflinePopup::ReadLedger() {
    if (ledgerRead || store == nullptr) {
        return;
    }
    // Set before the outcome is known, so the store is read once and a failure is not repeated at
    // each call. From here on the copy in memory is the one that counts.
    ledgerRead = true;
    if (!store->HasKey(kLedgerKey)) {
        return;
    }
    std::string text = store->GetString(kLedgerKey);
    std::string error;
    if (std::optional<Ledger> read = ParseLedger(text, &error)) {
        ledger_ = *read;
        return;
    }
    std::optional<std::string> aside = KeepAside(*store, kLedgerKey, kUnreadableLedgerKey);
    if (!aside) {
        // Never overwritten while it could not be kept elsewhere.
        ledgerKept = false;
        Log::Get().error("The offline earnings under {0} cannot be read ({1}) nor kept aside; they are left as they "
                         "are and this session stores none",
                         kLedgerKey, error);
        return;
    }
    Log::Get().error("The offline earnings under {0} cannot be read ({1}); they are kept under {2} and none are paid",
                     kLedgerKey, error, *aside);
}

void OfflinePopup::WriteLedger() {
    // While the unreadable text could not be copied elsewhere nothing is written over it, and the
    // amounts of this session live in memory only.
    if (store == nullptr || !ledgerKept) {
        return;
    }
    nlohmann::json json = {{"unclaimed", ledger_.unclaimed},
                           {"paidTime", ledger_.paidTime},
                           {"payout", ledger_.payout},
                           {"measuredFrom", ledger_.measuredFrom},
                           {"measured", ledger_.measured}};
    // A failed write leaves the ledger in memory as it is, and the next write stores the full
    // state again.
    if (!store->SetString(kLedgerKey, json.dump())) {
        Log::Get().error("The offline earnings could not be stored under {0}", kLedgerKey);
    }
}

void OfflinePopup::RequiredFields(Wiring& wiring) const {
    // The share and spin-wheel callbacks and getItFreeObjects are not listed: Close tests the
    // callbacks before calling them, and an empty list hides nothing.
    wiring.Need("config", config)
        .Need("store", store)
        .Need("clock", clock)
        .Need("popup", popup)
        .Need("offlineCash", offlineCash)
        .Need("rewardedCash", rewardedCash)
        .Need("coinItemPool", coinItemPool)
        .Need("targetCoinLabel", targetCoinLabel)
        .Need("GetFreeButton", GetFreeButton);
}
