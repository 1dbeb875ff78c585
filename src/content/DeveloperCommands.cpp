/*
 * Runs typed developer commands against the live game. Run splits the line into words, makes sure
 * the hub exists and has a world, and passes the words to the helper for the first word. The
 * helpers check their arguments before they change the world, then act through the hub, the
 * production chain or an object found in the current scene. An empty answer means the command was
 * carried out; other text says why it was refused or stopped.
 */
#include "content/DeveloperCommands.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "economy/Configuration.h"
#include "economy/Database.h"
#include "economy/Enums.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "online/TestingTreeCoin.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "world/ToucanController.h"

namespace {

// Splits at whitespace, so repeated blanks yield no empty words and a blank command yields an
// empty list.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Succeeds only when the whole word is a number that fits T: "12" passes, while "12x" fails
// because from_chars stops at the x and end falls short of the word's end. The value may already
// be overwritten in that case, so callers must not use it after a false.
template <class T>
bool Number(const std::string& word, T& value) {
    auto [end, problem] = std::from_chars(word.data(), word.data() + word.size(), value);
    return problem == std::errc() && end == word.data() + word.size();
}

// The guided step that asks the player to hire a fairy.
constexpr int kHireStep = 5;

// The largest count of one command, so that a typing slip cannot hang a demo.
constexpr int kMostBranches = 200;

// Adds one branch when no count is given. The work is done branch by branch, so a stop at clearing
// clouds keeps the branches added by earlier passes.
std::string AddBranches(const std::vector<std::string>& words) {
    int count = 1;
    if (words.size() > 2 || (words.size() == 2 && (!Number(words[1], count) || count < 1 || count > kMostBranches))) {
        return "add-branch takes a count from 1 to " + std::to_string(kMostBranches);
    }
    GameManager& hub = GameManager::Instance();
    // Without a configuration the step is 0, which turns the cloud handling in the loop off.
    const int step = hub.configuration != nullptr ? hub.configuration->kitchen.barrierStep : 0;
    for (int i = 0; i < count; ++i) {
        // A branch added past the clouds clears them, as a player would have: left standing, the
        // clouds would wait at a branch count the tree has already passed and never show again.
        BarrierData& barrier = hub.World().barrier;
        // Checked before every unlock, since a long count can reach several barriers. With a step
        // of 5 and the barrier at 10, having 10 branches moves it to 15, locked and with no time
        // running, and only then is the next branch added.
        if (step > 0 && hub.BranchCount() == barrier.nextBarrierFloor) {
            if (barrier.state == BarrierState::Process) {
                return "add-branch stops at clouds that are clearing";
            }
            barrier.nextBarrierFloor += step;
            barrier.state = BarrierState::Locked;
            barrier.unlockRemaining = 0;
        }
        hub.UnlockKitchen();
    }
    return {};
}

std::string AddMoney(const std::vector<std::string>& words) {
    if (words.size() != 2) {
        return words[0] + " takes one amount";
    }
    GameManager& hub = GameManager::Instance();
    if (words[0] == "add-fruit") {
        double amount = 0.0;
        // from_chars also reads "inf" and "nan", and nan <= 0.0 is false, so without isfinite both
        // would get through to the hub.
        if (!Number(words[1], amount) || !std::isfinite(amount) || amount <= 0.0) {
            return "add-fruit takes an amount above 0";
        }
        hub.SetCash(amount);
    } else {
        int amount = 0;
        // Parsed as an int: "2.5" fails at the point, and a number too large for an int fails as
        // well.
        if (!Number(words[1], amount) || amount <= 0) {
            return "add-crystals takes a whole number above 0";
        }
        hub.SetDiamond(amount);
    }
    return {};
}

std::string Hire(const std::vector<std::string>& words) {
    ManagerProfile profile;
    profile.assign = true;
    // Index of the first optional word: 2 after lift or silo, 3 after a kitchen and its floor. In
    // "hire kitchen 2 3 1" the floor is 2, the rank 3 and the skill 1; in "hire lift 3" the rank
    // is 3 and the skill stays 0.
    std::size_t next = 2;
    if (words.size() >= 2 && words[1] == "lift") {
        profile.location = Location::Elevator;
    } else if (words.size() >= 2 && words[1] == "silo") {
        profile.location = Location::Restaurant;
    } else if (words.size() >= 3 && words[1] == "kitchen" && Number(words[2], profile.kitchenFloor)) {
        profile.location = Location::Kitchen;
        next = 3;
    } else {
        return "hire takes kitchen <floor>, lift or silo";
    }
    int rank = 0;
    int skill = 0;
    if (words.size() > next && (!Number(words[next], rank) || rank < 0 || rank > 3)) {
        return "a rank is 0 (Junior) to 3 (Master)";
    }
    if (words.size() > next + 1 && (!Number(words[next + 1], skill) || skill < 0 || skill > 5)) {
        return "a skill is 0 to 5";
    }
    if (words.size() > next + 2) {
        return "hire takes at most a place, a rank and a skill";
    }
    profile.experience = static_cast<Experience>(rank);
    profile.skill = static_cast<ManagerSkill>(skill);
    ProductionChain& chain = ProductionChain::Instance();
    // Looked up before anything changes, so a floor without a station leaves both the seats and
    // the list of fairies as they were.
    ManagerController* slot = chain.Slot(profile.location, profile.kitchenFloor);
    if (slot == nullptr) {
        return "there is no such station";
    }
    GameManager& hub = GameManager::Instance();
    // A fairy already in the seat goes back to the list, as if the player had taken it out.
    if (slot->hasManager) {
        // Copied first, because the id is needed again after the fairy has left the slot.
        int occupant = slot->profileId;
        chain.TakeOutFairy(occupant);
        if (ManagerProfile* old = hub.Profile(occupant)) {
            old->assign = false;
        }
    }
    // The chain seats a fairy by id, so the profile has to be in the hub's list first. If seating
    // fails it is taken off the list again, leaving no profile marked as assigned without a seat.
    int id = hub.AddProfile(profile);
    if (!chain.PlaceFairy(id)) {
        hub.RemoveProfile(id);
        return "the fairy could not be seated";
    }
    // As after a hire in the game: the guided step that asks for a fairy is over, and the idle
    // income counts the new fairy.
    if (!GameManager::IsDoneTutorial(kHireStep)) {
        GameManager::TutorialDone(kHireStep);
    }
    for (KitchenController* branch : chain.kitchenController) {
        if (branch->tutorial_5 != nullptr) {
            branch->tutorial_5->SetActive(false);
        }
    }
    hub.IdleCashCompute();
    return {};
}

// Types the coins into the developers' tree-coin field and submits it, as a developer would.
std::string AddTreeCoins(const std::vector<std::string>& words) {
    int coins = 0;
    if (words.size() != 2 || !Number(words[1], coins) || coins <= 0) {
        return "tree-coins takes a whole number above 0";
    }
    Scene* scene = Scene::Current();
    TestingTreeCoin* field = scene != nullptr ? scene->FindObjectOfType<TestingTreeCoin>() : nullptr;
    if (field == nullptr || field->treeCoinField == nullptr) {
        return "this scene has no tree-coin field";
    }
    // The field gets the word as typed; the parsed number above serves only to refuse bad input.
    field->treeCoinField->text = words[1];
    field->ClickOnSubmitTreeCoin();
    return {};
}

// "toucan [basket]": a toucan across the tree now, carrying a basket when asked.
std::string SendToucan(const std::vector<std::string>& words) {
    bool basket = words.size() == 2 && words[1] == "basket";
    if (words.size() > 2 || (words.size() == 2 && !basket)) {
        return "toucan takes nothing or \"basket\"";
    }
    if (!GameManager::Instance().IsAllowToFlyToucan()) {
        return "toucans fly from the third branch on";
    }
    Scene* scene = Scene::Current();
    ToucanController* toucans = scene != nullptr ? scene->FindObjectOfType<ToucanController>() : nullptr;
    if (toucans == nullptr) {
        return "this scene has no toucans";
    }
    // Only the request for a basket is refused here; a plain "toucan" still flies after a catch.
    if (basket && toucans->catchToucanWithBasket) {
        return "a basket has been caught in this run already";
    }
    return toucans->GenerateToucan(basket ? std::optional<bool>(true) : std::nullopt) != nullptr
               ? std::string()
               : "the toucan could not be made";
}

}  // namespace

std::string DeveloperCommands::Run(const std::string& command) {
    std::vector<std::string> words = Words(command);
    if (words.empty()) {
        return "no command";
    }
    // TryInstance comes first, so that Instance is reached only when a hub exists. The helpers
    // call Instance without a check of their own and rely on this one.
    if (GameManager::TryInstance() == nullptr || !GameManager::Instance().HasWorld()) {
        return "the game has not started";
    }
    if (words[0] == "add-branch") {
        return AddBranches(words);
    }
    // One helper serves both commands and tells them apart by the first word.
    if (words[0] == "add-fruit" || words[0] == "add-crystals") {
        return AddMoney(words);
    }
    if (words[0] == "hire") {
        return Hire(words);
    }
    if (words[0] == "tree-coins") {
        return AddTreeCoins(words);
    }
    if (words[0] == "toucan") {
        return SendToucan(words);
    }
    return "unknown command \"" + words[0] + "\"";
}
