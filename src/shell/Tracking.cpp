/*
 * Shapes each kind of player action into a named event with its parameters and passes it to Send,
 * the one place that talks to the provider. Awake settles whether this instance is the kept one,
 * and Start relies on that answer, so Awake has to run first. The other methods hold no state
 * between calls.
 */
#include "shell/Tracking.h"

#include "platform/engine/SceneManager.h"
#include "platform/store/PreferenceStore.h"
#include "shell/AnalyticsNames.h"

namespace {

// Its presence in the store is what counts: once written, later runs leave it alone.
constexpr const char* kFirstSessionKey = "first_session";

// Makes a text parameter. The strings are taken by value and moved on, so temporaries are not
// copied again.
AnalyticsParameter Param(std::string name, std::string value) { return {std::move(name), std::move(value)}; }

}  // namespace

void Tracking::Awake() {
    // The answer is remembered because Start can still run on a copy that is about to go.
    isKept_ = KeepFirstInstance();
    if (isKept_ && scene() != nullptr && scene()->manager() != nullptr) {
        scene()->manager()->DontDestroyOnLoad(node());
    }
}

void Tracking::Start() {
    // A later copy stops here; otherwise returning to its scene would report the splash screen
    // again.
    if (!isKept_) {
        return;
    }
    if (store != nullptr && !store->HasKey(kFirstSessionKey)) {
        store->SetInt(kFirstSessionKey, 1);
    }
    ScreenVisit("BlackSplash", "Splash");
}

// The class is a second, coarser label: the splash sends "BlackSplash" with class "Splash", while
// the settings screen sends "Settings" for both.
void Tracking::ScreenVisit(const std::string& screenName, const std::string& screenClass) {
    Send(AnalyticsNames::kScreenView,
         {Param(AnalyticsNames::kScreenName, screenName), Param(AnalyticsNames::kScreenClass, screenClass)});
}

void Tracking::ClickItemEvent(const std::string& eventName, const std::string& parameterval) {
    // The caller's first text becomes the event's own name: ClickItemEvent("Links", "Privacy")
    // sends the event "Links" with the item name "Privacy".
    Send(eventName, {Param(AnalyticsNames::kItemName, parameterval)});
}

void Tracking::ClickItemWithScreenNameEvent(const std::string& eventName, const std::string& parameterval,
                                            const std::string& screenName) {
    Send(eventName, {Param(AnalyticsNames::kItemName, parameterval), Param(AnalyticsNames::kScreenName, screenName)});
}

void Tracking::InteractionEvent(const std::string& eventName, const std::string& parameterName,
                                const std::string& parm_value) {
    // With three texts the caller also names the parameter; the two-text overload below files its
    // value under the screen name. The number of arguments alone picks between them, so dropping
    // one changes the meaning without a compile error.
    Send(eventName, {Param(parameterName, parm_value)});
}

void Tracking::InteractionEvent(const std::string& eventName, const std::string& screenName) {
    Send(eventName, {Param(AnalyticsNames::kScreenName, screenName)});
}

void Tracking::ShareGameEvent(const std::string& contentType, const std::string& itemID, const std::string& method) {
    Send(AnalyticsNames::kShare, {Param(AnalyticsNames::kContentType, contentType), Param(AnalyticsNames::kItemId, itemID),
                                  Param(AnalyticsNames::kMethod, method)});
}

void Tracking::AnimalInteraction(const std::string& animalName, const std::string& animalState) {
    Send("ClickAnimal", {Param("Animal", animalName), Param("AnimalState", animalState)});
}

void Tracking::FairyEvent(const std::string& fairyState) {
    Send("ClickFairy", {Param("FairyStateOnClick", fairyState)});
}

void Tracking::AssignAnAssignFairy(const std::string& eventName, const std::string& parameterName,
                                   const std::string& parameterVal, const std::string& fairyName) {
    // The item name carries what the caller passes as fairyName; the fairy rows pass the rank
    // there, such as "Senior".
    Send(eventName, {Param(parameterName, parameterVal), Param(AnalyticsNames::kItemName, fairyName)});
}

void Tracking::FairySkillButtonEvent(const std::string& skillparm, const std::string& skillval,
                                     const std::string& duration, const std::string& fairyName,
                                     const std::string& fairyState, const std::string& screenName) {
    // skillparm is itself a parameter name, so the skill's figure arrives under a different name
    // for different skills. The duration is sent as the caller's text, without conversion.
    Send("FairyMagicActivate", {Param(skillparm, skillval), Param("DurationMin", duration), Param("FairyName", fairyName),
                                Param("FairyStateOnClick", fairyState), Param(AnalyticsNames::kScreenName, screenName)});
}

void Tracking::CurrencySpendEvent(const std::string& itemName, const std::string& currencyName,
                                  const std::string& cost) {
    Send(AnalyticsNames::kSpendVirtualCurrency,
         {Param(AnalyticsNames::kItemName, itemName), Param(AnalyticsNames::kVirtualCurrencyName, currencyName),
          Param(AnalyticsNames::kValue, cost)});
}

void Tracking::CurrencyEarnEvent(const std::string& currencyName, double cost) {
    // The amount is built in place because Param makes text values only.
    Send(AnalyticsNames::kEarnVirtualCurrency,
         {Param(AnalyticsNames::kVirtualCurrencyName, currencyName), {AnalyticsNames::kValue, cost}});
}

void Tracking::LevelUp(int branchNo) {
    // Widened to a 64-bit integer, so the level goes out as a number and not as text.
    Send(AnalyticsNames::kLevelUp, {{AnalyticsNames::kLevel, std::int64_t{branchNo}}});
}

void Tracking::SimpleEvent(const std::string& eventName) { Send(eventName, {}); }

void Tracking::Tutorial_Done(const std::string& step) {
    Send("tutorial", {Param("action_name", step), Param("action_type", "user"), Param("value", "completed")});
}

void Tracking::Ads_Impress(const std::string& adsTYPE, const std::string& position) {
    // The fixed action type "game" sets adverts apart from tutorial steps, which are sent as
    // "user".
    Send("ads_impress", {Param("action_name", adsTYPE), Param("action_type", "game"), Param("value", ""),
                         Param("status_game_Ad_position", position)});
}

void Tracking::Send(std::string eventName, std::vector<AnalyticsParameter> parameters) {
    // Nothing is queued: an event sent while no provider is wired is dropped for good.
    if (analytics != nullptr) {
        analytics->LogEvent({std::move(eventName), std::move(parameters)});
    }
}

void Tracking::RequiredFields(Wiring& wiring) const {
    wiring.Need("analytics", analytics).Need("store", store);
}
