/*
 * Runs the preview and purchase logic shared by the upgrade popups. Refresh reads the saved level,
 * resolves the chosen step and writes figures, price, bars and milestone from it. Upgrade works
 * out step and price afresh from the same sources, stores the new level, lets the station rebuild,
 * settles with the hub and refreshes again. The selected step, the last milestone found and the
 * time of the last purchase are the state carried between calls; the level itself stays with the
 * station.
 */
#include "upgrades/UpgradePopup.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "economy/Database.h"
#include "economy/GameProcess.h"
#include "economy/GameUtilities.h"
#include "economy/NumberText.h"
#include "economy/Rounding.h"
#include "hub/GameManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "rewards/BoostManager.h"
#include "rewards/ButtonEnableDisable.h"
#include "shell/Notification.h"
#include "shell/SoundManager.h"
#include "shell/Tracking.h"

namespace {

constexpr const char* kMaxText = "Max";
constexpr const char* kShortWarning = "Not Enough Fruits";
constexpr const char* kScreenClass = "Activity";

// Capped at a full bar, because a large step can reach past the next milestone.
void Fill(Image* image, float amount) {
    if (image != nullptr) {
        image->fillAmount = std::min(amount, 1.0f);
    }
}

// Without a hub or its database the total counts as 0, so no upgrade with a price above 0 can be
// paid for.
double HubCash() {
    const GameManager* hub = GameManager::TryInstance();
    return hub != nullptr && hub->database != nullptr ? hub->database->cash : 0.0;
}

void Play(const char* clip) {
    if (SoundManager* sound = SoundManager::TryInstance()) {
        sound->Play(clip);
    }
}

}  // namespace

// The switch returns for every FigureForm; the empty text is left for a value outside the enum.
std::string FigureValue(UpgradePopup::FigureForm form, double value) {
    switch (form) {
        case UpgradePopup::FigureForm::Rate: return GameUtilities::Currencies::Convert(value) + "/s";
        case UpgradePopup::FigureForm::Amount: return GameUtilities::Currencies::Convert(value);
        case UpgradePopup::FigureForm::Count: return std::to_string(TruncToInt(value));
        case UpgradePopup::FigureForm::Speed: return NumberText(RoundEven2(value));
    }
    return "";
}

bool UpgradePopup::isOpen() const { return popup != nullptr && popup->activeSelf(); }

// Also false when there is no saved level, so callers that need a station test savedLevel()
// themselves.
bool UpgradePopup::IsMaxLevel() const {
    const int* level = savedLevel();
    return level != nullptr && *level >= GameProcess::Instance().GetMaxLevel(kind());
}

void UpgradePopup::ResetButton(int index) {
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (selection[i] != nullptr) {
            selection[i]->sprite = static_cast<int>(i) == index ? selectButton : enableSprite;
        }
    }
}

void UpgradePopup::SelectUpgradeStep(int value) {
    upgradeStep = value;
    auto chosen = std::find(kSteps.begin(), kSteps.end(), value);
    // The selector's index is the value's position in kSteps: 10 gives 1 and Max gives 3. A value
    // not listed there highlights the first selector.
    ResetButton(chosen == kSteps.end() ? 0 : static_cast<int>(chosen - kSteps.begin()));
    // At the top level the texts read "Max" whatever the step, so there is nothing to rewrite.
    if (savedLevel() != nullptr && !IsMaxLevel()) {
        Refresh();
    }
}

int UpgradePopup::ChosenStep(int level) const {
    const GameProcess& process = GameProcess::Instance();
    int step = upgradeStep;
    if (step == kMaxStep) {
        step = process.GetMaxUpgradeLevel(HubCash(), reduce(), level, kind(), floor());
    }
    // At least 1, so Max still previews and prices one level when none is affordable. The upper
    // bound ignores the current level: with a limit of 100, a step of 50 at level 80 stays 50 and
    // would reach 130. Callers must therefore compare level + step with the limit.
    return std::max(1, std::min(step, process.GetMaxLevel(kind()) - 1));
}

void UpgradePopup::Refresh(bool reportVisit) {
    const int* saved = savedLevel();
    if (saved == nullptr) {
        Log::Get().error("The {0} popup has no station to show", names().screenName);
        return;
    }
    const int level = *saved;
    const GameProcess& process = GameProcess::Instance();
    const Location where = kind();
    const int last = process.GetLastBonusAtLevel(level, where);
    // Kept in the member because ShowMilestone and the next Upgrade read it.
    nextBonusAtLevel = process.GetNextBonusAtLevel(level, where);
    const bool noMilestone = nextBonusAtLevel == kNoMilestone;
    const auto span = static_cast<float>(nextBonusAtLevel - last);

    GameUtilities::String::ToText(currentLevel, "Level " + std::to_string(level));
    // Progress between the two milestones: at level 30, between 25 and 50, the bar is 5 / 25 = 0.2
    // full. With no milestone left the span would be meaningless, so the bar is simply full.
    Fill(currentLevelFill, noMilestone ? 1.0f : static_cast<float>(level - last) / span);
    const std::vector<FigureText> texts = figureTexts();
    const std::vector<double> now = CurrentFigures();
    // Stops at the shorter list, so a station that returns no figures leaves these texts
    // untouched.
    for (std::size_t i = 0; i < texts.size() && i < now.size(); ++i) {
        GameUtilities::String::ToText(texts[i].current, FigureValue(texts[i].form, now[i]));
    }
    WriteTitle();

    if (IsMaxLevel()) {
        ShowMaxLevel();
    } else {
        const int step = ChosenStep(level);
        const std::vector<double> then = FiguresAt(level + step);
        for (std::size_t i = 0; i < texts.size() && i < now.size() && i < then.size(); ++i) {
            // Shows the gain, not the future value: 12 now and 15 after the step is written from
            // the difference, 3.
            GameUtilities::String::ToText(texts[i].next, "+" + FigureValue(texts[i].form, then[i] - now[i]));
        }
        const double price = process.GetUpgradePrice(level, step, reduce(), where, floor());
        GameUtilities::String::ToText(levelNumber, "+" + std::to_string(step) + " Level");
        GameUtilities::String::ToText(upgradePrice, GameUtilities::Currencies::Convert(price));
        if (upgradeButton != nullptr) {
            // The same two conditions Upgrade() checks, so the button's look agrees with what a
            // press would do.
            if (HubCash() >= price && level + step <= process.GetMaxLevel(where)) {
                upgradeButton->EnableButton();
            } else {
                upgradeButton->DisableButton();
            }
        }
        // Same scale as the current bar with the step added: level 30 plus 10 gives 15 / 25 = 0.6,
        // and plus 50 gives 2.2, which Fill caps at 1.
        Fill(nextLevelFill, noMilestone ? 1.0f : static_cast<float>(level - last + step) / span);
        ShowMilestone(process.GetDiamondBonus(level + step, level, where));
    }

    // Activated after the texts are written. The sound belongs to the opening, so refreshing an
    // open popup stays quiet.
    if (!isOpen() && popup != nullptr) {
        Play("Popup");
        popup->SetActive(true);
    }
    if (reportVisit) {
        Tracking::Instance().ScreenVisit(names().screenName, kScreenClass);
    }
}

void UpgradePopup::ShowMaxLevel() {
    for (const FigureText& figure : figureTexts()) {
        GameUtilities::String::ToText(figure.next, kMaxText);
    }
    GameUtilities::String::ToText(levelNumber, kMaxText);
    GameUtilities::String::ToText(upgradePrice, "0");
    if (upgradeButton != nullptr) {
        upgradeButton->DisableButton();
    }
}

void UpgradePopup::ShowMilestone(int bonus) {
    const bool remains = nextBonusAtLevel != kNoMilestone;
    if (bonusDiamond != nullptr) {
        bonusDiamond->node()->SetActive(remains);
    }
    if (bonusCrystal != nullptr) {
        bonusCrystal->SetActive(remains);
    }
    // The views were hidden above; the line of text stays and says that every milestone is
    // reached.
    if (!remains) {
        GameUtilities::String::ToText(bonusDiamond, "");
        GameUtilities::String::ToText(nextLevel, kNoMilestoneLine);
        return;
    }
    GameUtilities::String::ToText(bonusDiamond, "+" + std::to_string(bonus));
    GameUtilities::String::ToText(
        nextLevel, "Get " + std::to_string(bonus) + " Honey Crystals at Level " + std::to_string(nextBonusAtLevel));
}

void UpgradePopup::Upgrade() {
    const int* saved = savedLevel();
    if (saved == nullptr || IsMaxLevel()) {
        return;
    }
    // A copy of the old level: price and bonus below must be worked out from it, before the saved
    // level is raised.
    const int level = *saved;
    const GameProcess& process = GameProcess::Instance();
    const Location where = kind();
    const int step = ChosenStep(level);
    if (level + step > process.GetMaxLevel(where)) {
        return;
    }
    const double price = process.GetUpgradePrice(level, step, reduce(), where, floor());
    if (HubCash() < price) {
        // A player tapping quickly often runs out just after a purchase. After an upgrade at 10.0
        // s, a press at 10.3 s is ignored silently, while one at 10.6 s warns and offers the
        // boost.
        if (PlayTime() - clickTime > kQuietSeconds) {
            Notification::Instance().Warning(kShortWarning);
            BoostManager::Instance().ShowPopup(true);
        }
        return;
    }
    clickTime = PlayTime();
    const UpgradeNames reports = names();
    Tracking::Instance().InteractionEvent(reports.interaction, "AddedLevels", std::to_string(step));
    // The crystals of the first milestone above the old level; only that one pays.
    const int bonus = process.GetDiamondBonus(level + step, level, where);
    // The saved level must be raised before UpgradeStation(), which rebuilds the station from it.
    const int reached = level + step;
    *savedLevel() = reached;
    UpgradeStation();

    GameManager& hub = GameManager::Instance();
    // Still the milestone above the old level, so this must come before the Refresh below replaces
    // it. kNoMilestone is the largest int and lies above any level reached here.
    if (nextBonusAtLevel <= reached) {
        hub.SetDiamond(bonus);
    }
    hub.SetCash(-price);
    hub.IdleCashCompute();
    Play("Upgrade");
    Refresh();
    Tracking::Instance().CurrencySpendEvent(reports.spentItem, "fruit", NumberText(price));
}

void UpgradePopup::Close() {
    Forget();
    if (popup != nullptr) {
        popup->SetActive(false);
    }
    Tracking::Instance().InteractionEvent("ClosePopup", names().screenName);
}

void UpgradePopup::OnCashChange(double) {
    // Closed popups skip the work, which also matters because Refresh would open them. At the top
    // level nothing shown depends on the fruit.
    if (isOpen() && !IsMaxLevel()) {
        Refresh(false);
    }
}

void UpgradePopup::ListenToCash(const Object& owner) {
    if (GameManager* hub = GameManager::TryInstance()) {
        // The callback holds a bare this, so the subscription must not outlive the popup.
        hub->onCashChange.Subscribe(owner, [this](double cash) { OnCashChange(cash); });
    } else {
        Log::Get().error("The {0} popup found no hub to follow the fruit total of", names().screenName);
    }
}

void UpgradePopup::NeedCommonViews(Wiring& wiring) const {
    wiring.Need("popup", popup)
        .Need("currentLevel", currentLevel)
        .Need("nextLevel", nextLevel)
        .Need("currentTotal", currentTotal)
        .Need("nextTotal", nextTotal)
        .Need("currentLevelFill", currentLevelFill)
        .Need("nextLevelFill", nextLevelFill)
        .Need("bonusDiamond", bonusDiamond)
        .Need("levelNumber", levelNumber)
        .Need("upgradePrice", upgradePrice)
        .Need("upgradeButton", upgradeButton)
        .Need("selection", std::all_of(selection.begin(), selection.end(),
                                       [](const Image* image) { return image != nullptr; }));
    // Goes through figureTexts(), so texts that a single popup adds are checked without being
    // named here.
    for (const FigureText& figure : figureTexts()) {
        wiring.Need("figure texts", figure.current != nullptr && figure.next != nullptr);
    }
}

// Prefers the scene the panel belongs to and falls back to the current one; without either the
// time is 0.
double UpgradePopup::PlayTime() const {
    const Scene* scene = popup != nullptr ? popup->scene() : Scene::Current();
    return scene != nullptr ? scene->time() : 0.0;
}
