#pragma once

#include <string>
#include <vector>

#include "platform/analytics/AnalyticsProvider.h"
#include "platform/engine/Singleton.h"

class PreferenceStore;

// Reports player behaviour to the analytics provider: each operation shapes the caller's strings into
// one event with named parameters and sends it at once. The first instance lives across scene
// changes; a later copy removes itself. Without a provider every call does nothing.
class Tracking : public Singleton<Tracking> {
public:
    AnalyticsProvider* analytics = nullptr;   // wired by the scene builder
    PreferenceStore* store = nullptr;

    // Keeps the first instance across scene changes and removes a later copy.
    void Awake() override;
    // Marks the first session and reports the first screen.
    void Start() override;

    void ScreenVisit(const std::string& screenName, const std::string& screenClass);
    void ClickItemEvent(const std::string& eventName, const std::string& parameterval);
    void ClickItemWithScreenNameEvent(const std::string& eventName, const std::string& parameterval,
                                      const std::string& screenName);
    void InteractionEvent(const std::string& eventName, const std::string& parameterName,
                          const std::string& parm_value);
    void InteractionEvent(const std::string& eventName, const std::string& screenName);
    void ShareGameEvent(const std::string& contentType, const std::string& itemID, const std::string& method);
    void AnimalInteraction(const std::string& animalName, const std::string& animalState);
    void FairyEvent(const std::string& fairyState);
    void AssignAnAssignFairy(const std::string& eventName, const std::string& parameterName,
                             const std::string& parameterVal, const std::string& fairyName);
    void FairySkillButtonEvent(const std::string& skillparm, const std::string& skillval, const std::string& duration,
                               const std::string& fairyName, const std::string& fairyState,
                               const std::string& screenName);
    // The cost goes out as text.
    void CurrencySpendEvent(const std::string& itemName, const std::string& currencyName, const std::string& cost);
    // The amount goes out as a number.
    void CurrencyEarnEvent(const std::string& currencyName, double cost);
    void LevelUp(int branchNo);
    void SimpleEvent(const std::string& eventName);
    void Tutorial_Done(const std::string& step);
    void Ads_Impress(const std::string& adsTYPE, const std::string& position);

protected:
    void RequiredFields(Wiring& wiring) const override;

private:
    void Send(std::string eventName, std::vector<AnalyticsParameter> parameters);

    // False for a later copy, which must report nothing before it is gone.
    bool isKept_ = false;
};
