/*
 * Tests the fairy's seat at a branch, the lift and the silo: firing a skill, its boost and
 * cool-down, and how the seat shows them. FairyGame tunes the skill, seeds a save with branches
 * and fairies and launches the game; taps then go through the real hit test. A skill runs from
 * ready to boosting to cooling down and back, and the tests follow the profile's state, the seat's
 * button, label and figure, and the station's boost values through it. Time passes either by
 * running frames or by moving the clock while the game is closed. The last part measures the
 * places of the button and the countdown against everything drawn near them.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "economy/Database.h"
#include "economy/GameUtilities.h"
#include "hub/GameManager.h"
#include "managers/BoostController.h"
#include "managers/ManagerController.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasRect.h"
#include "platform/engine/HitTester.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Text.h"
#include "production/ElevatorController.h"
#include "production/KitchenController.h"
#include "production/ProductionChain.h"
#include "production/RestaurantController.h"
#include "shell/AnalyticsNames.h"

namespace {

// FairyGame gives these timings to the cooking skill, and the expected labels and remaining times
// follow from them: a whole skill takes 30 + 60 = 90 seconds.
constexpr int kDuration = 30;
constexpr int kCoolDown = 60;

// A fairy of the save, seated where `location` and `floor` say.
ManagerProfile Fairy(Location location, int floor, ManagerSkill skill, Experience experience = Experience::Junior) {
    // Fields not set here keep the defaults of ManagerProfile; a test that needs a running skill
    // sets state, remaining time and stamp afterwards.
    ManagerProfile profile;
    profile.assign = true;
    profile.location = location;
    profile.kitchenFloor = floor;
    profile.skill = skill;
    profile.experience = experience;
    return profile;
}

bool Neutral(const BoostController& boost) {
    // Compared exactly, as an ended effect has to put back precisely these values. The cost cut is
    // a percentage and rests at 0; the others are factors and rest at 1.
    return boost.upgradeCostReduced == 0 && boost.walkingSpeedBoost == 1.0f && boost.cookingSpeedBoost == 1.0f &&
           boost.loadingSpeedBoost == 1.0f && boost.loadExpansionBoost == 1.0f && boost.movementSpeedBoost == 1.0f;
}

// The real game over a save with branches, the guided steps behind it and the fairies given.
struct FairyGame {
    GameHarness game;

    // Runs before Start, so the tuning is in place at the launch. Tests of another skill call Tune
    // themselves, also before Start.
    FairyGame() { Tune(ManagerSkill::CookingSpeed, kDuration, kCoolDown, 2); }

    // Gives `skill` the same timing and strength at every rank.
    void Tune(ManagerSkill skill, int duration, int coolDown, int strength) {
        // Goes through the whole table, since a skill has an entry for each rank. It changes
        // entries that exist and adds none.
        for (Configuration::SkillEffective& entry : game.configuration.skillEffective) {
            if (entry.skill == skill) {
                entry.remaining = duration;
                entry.cooldown = coolDown;
                entry.effective = strength;
            }
        }
    }

    // The fairies replace those in the save, so the first one given is profile 0. Enough branches
    // have to be asked for to cover each floor a fairy is seated on.
    void Start(const std::vector<ManagerProfile>& fairies, int branches = 2) {
        game.store.SetInt("OnBoardingScreen", 1);
        game.SeedSave([&](Database& database) {
            auto& kitchen = database.restaurant[0].kitchen;
            for (int floor = 0; floor < branches; ++floor) {
                KitchenData branch;
                branch.floor = floor;
                kitchen.push_back(branch);
            }
            database.tutorialCompleted = {1, 2, 3, 4, 5, 6};
            database.restaurant[0].profile = fairies;
        });
        game.StartGame();
    }

    // A time stamp `seconds` before now, as the game stores it.
    std::string StampAgo(int seconds) {
        // A second clock set to the past lets the game's own formatter write the stamp, while the
        // game's clock stays where it is.
        ManualClock earlier(game.clock.UnixTime() - seconds);
        return GameUtilities::DateTime::Now(earlier);
    }

    KitchenController& Branch(int floor) { return *ProductionChain::Instance().kitchenController.at(floor); }
    ManagerController& BranchSlot(int floor) { return *Branch(floor).managerController; }
    const ManagerProfile& Profile(ManagerController& slot) {
        const ManagerProfile* profile = slot.managerProfile();
        // The ASSERT macros cannot be used in a function that returns a reference. The failure is
        // recorded and an exception ends the test, so a missing profile is not dereferenced.
        if (profile == nullptr) {
            ADD_FAILURE() << "the slot has no fairy";
            throw std::runtime_error("no fairy");
        }
        return *profile;
    }
    // A finger on the node, through the real hit test; true when it reached that node.
    bool TapOn(const Node& node) { return game.TapAt(HitTester::CentreOf(node)) == &node; }
    bool TapSkill(ManagerController& slot) { return TapOn(*slot.activeButton->node()); }
    // The fairy figure the slot shows; nullptr when none or more than one is shown.
    const Node* ShownFigure(const ManagerController& slot) {
        const Node* shown = nullptr;
        for (const Node* figure : slot.AllFairies) {
            // Checks the whole chain of parents, so a figure under a hidden node does not count as
            // shown.
            if (figure->activeInHierarchy()) {
                if (shown != nullptr) {
                    return nullptr;
                }
                shown = figure;
            }
        }
        return shown;
    }
};

TEST(ManagerSlotTest, TheSkillCountsDownItsBoostThenItsCoolDownAndIsReadyAgain) {
    FairyGame g;
    g.Start({Fairy(Location::Kitchen, 0, ManagerSkill::CookingSpeed)});
    ManagerController& slot = g.BranchSlot(0);
    ASSERT_TRUE(g.TapSkill(slot));

    // Begins with the label right after the tap and then adds a text only when it changes, so
    // every value appears once however many frames it stays.
    std::vector<std::string> seen{slot.timeText->text};
    for (int frame = 0; frame < 60 * (kDuration + kCoolDown + 5); ++frame) {
        g.game.Frame();
        if (slot.timeText->text != seen.back()) {
            seen.push_back(slot.timeText->text);
        }
    }
    std::vector<std::string> expected;
    for (int left = kDuration; left >= 1; --left) {
        expected.push_back(std::to_string(left) + "s");
    }
    // A full minute is written "1m", so the label goes from "1s" to "1m" to "59s", with neither a
    // "60s" nor a blank between boost and cool-down.
    expected.push_back("1m");
    for (int left = 59; left >= 1; --left) {
        expected.push_back(std::to_string(left) + "s");
    }
    expected.push_back("");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(g.Profile(slot).state, ManagerState::Ready);
    EXPECT_TRUE(slot.activeButton->interactable);
    EXPECT_TRUE(g.TapSkill(slot)) << "a ready fairy fires again";
    EXPECT_EQ(g.Profile(slot).state, ManagerState::Boosting);
}

TEST(ManagerSlotTest, FiringWritesTheEffectPlaysTheSoundAndReportsTheSkill) {
    FairyGame g;
    g.Start({Fairy(Location::Kitchen, 0, ManagerSkill::CookingSpeed, Experience::Senior)});
    ManagerController& slot = g.BranchSlot(0);
    // Drops the sounds of the launch, so that the list below holds just what the skill played.
    g.game.audio->shots.clear();
    ASSERT_TRUE(g.TapSkill(slot));

    EXPECT_FLOAT_EQ(g.Branch(0).boostController.cookingSpeedBoost, 2.0f);
    EXPECT_EQ(g.game.audio->Heard(), std::vector<std::string>{"Boost"});
    std::vector<AnalyticsEvent> fired = g.game.Events("FairyMagicActivate");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(GameHarness::Parameter(fired[0], "HarvestRate"), "2");
    EXPECT_EQ(GameHarness::Parameter(fired[0], "DurationMin"), "30s");
    EXPECT_EQ(GameHarness::Parameter(fired[0], "FairyName"), "Senior");
    EXPECT_EQ(GameHarness::Parameter(fired[0], "FairyStateOnClick"), "active");
    EXPECT_EQ(GameHarness::Parameter(fired[0], AnalyticsNames::kScreenName), "MainScreen");

    EXPECT_FALSE(g.TapSkill(slot)) << "a running skill cannot be fired again";
    // Half a second past the boost, well before the cool-down is over: the effect is gone although
    // the fairy is not ready yet.
    g.game.Run(kDuration + 0.5);
    EXPECT_TRUE(Neutral(g.Branch(0).boostController)) << "the effect ends with the boost";
}

// What the slot shows and reports in each situation of its skill: seeded as a save (state, time
// left and how long ago it began), then perhaps fired and played on.
TEST(ManagerSlotTest, TheSkillButtonAndTheFigureShowTheSkillsState) {
    struct Case {
        const char* situation;
        ManagerState state;
        // The time left as the save states it. For a running skill the time left after the launch
        // comes from the stamp instead, which tells when the present state began.
        int remaining;
        int secondsAgo;
        bool fire;
        double play;
        ManagerState expectState;
        int expectRemaining;
        bool pressable;
        float scale;
        const char* sprite;
        const char* animation;
        const char* text;
        const char* clicked;
    };
    // A boost that began 25 s ago has 30 - 25 = 5 s left, whatever the saved 10 says, and a
    // cool-down begun 30 s ago has 60 - 30 = 30. After 100 s both phases, 90 s together, are over.
    // A state saved with nothing left is kept as it is: the countdown does not run, yet the button
    // can be pressed. The small button with the cool-down picture also goes with a restored boost,
    // unlike one just fired.
    const Case cases[] = {
        {"ready", ManagerState::Ready, 0, 0, false, 0.0, ManagerState::Ready, 0, true, 1.0f,
         "skills/cooking_speed_enable", "idle", "", "ready"},
        {"fired", ManagerState::Ready, 0, 0, true, 0.0, ManagerState::Boosting, kDuration, false, 1.0f,
         "skills/cooking_speed_disable", "test", "30s", "active"},
        {"boost restored", ManagerState::Boosting, 10, 25, false, 0.0, ManagerState::Boosting, 5, false, 0.8f,
         "skills/cooking_speed_cooldown", "test", "5s", "active"},
        {"cool-down restored", ManagerState::Cooldown, 40, 30, false, 0.0, ManagerState::Cooldown, 30, false, 0.8f,
         "skills/cooking_speed_cooldown", "idle", "30s", "sleep"},
        {"boost kept with nothing left", ManagerState::Boosting, 0, 5, false, 0.0, ManagerState::Boosting, 0, true,
         0.8f, "skills/cooking_speed_cooldown", "idle", "", "active"},
        {"cool-down kept with nothing left", ManagerState::Cooldown, 0, 5, false, 0.0, ManagerState::Cooldown, 0, true,
         0.8f, "skills/cooking_speed_cooldown", "idle", "", "sleep"},
        {"cool-down reached by the boost", ManagerState::Ready, 0, 0, true, kDuration + 0.5, ManagerState::Cooldown,
         kCoolDown, false, 0.8f, "skills/cooking_speed_cooldown", "idle", "1m", "sleep"},
        {"cool-down over while away", ManagerState::Cooldown, 40, 70, false, 0.0, ManagerState::Ready, 0, true, 1.0f,
         "skills/cooking_speed_enable", "idle", "", "ready"},
        {"boost and cool-down over while away", ManagerState::Boosting, 10, 100, false, 0.0, ManagerState::Ready, 0,
         true, 1.0f, "skills/cooking_speed_enable", "idle", "", "ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        FairyGame g;
        ManagerProfile fairy = Fairy(Location::Kitchen, 0, ManagerSkill::CookingSpeed);
        fairy.state = c.state;
        fairy.remainingTime = c.remaining;
        fairy.lastActive = c.secondsAgo > 0 ? g.StampAgo(c.secondsAgo) : "";
        g.Start({fairy});
        ManagerController& slot = g.BranchSlot(0);
        if (c.fire) {
            ASSERT_TRUE(g.TapSkill(slot));
        }
        // Zero seconds in most cases, so the launch or the tap is judged as it stands; one case
        // plays past the boost.
        g.game.Run(c.play);

        EXPECT_EQ(g.Profile(slot).state, c.expectState);
        EXPECT_EQ(g.Profile(slot).remainingTime, c.expectRemaining);
        EXPECT_EQ(slot.activeButton->interactable, c.pressable);
        EXPECT_TRUE(slot.activeButton->node()->activeInHierarchy());
        EXPECT_FLOAT_EQ(slot.activeButton->node()->localScale().x, c.scale);
        EXPECT_EQ(slot.skillSprite->sprite, c.sprite);
        EXPECT_EQ(slot.timeText->text, c.text);
        ASSERT_NE(slot.animator, nullptr);
        EXPECT_EQ(slot.animator->animationName(), c.animation);

        ASSERT_TRUE(g.TapOn(*slot.targetManager)) << "the fairy answers a tap";
        std::vector<AnalyticsEvent> clicks = g.game.Events("ClickFairy");
        // Exactly one, even where the skill was fired: a tap on the skill button is not reported
        // as a click on the fairy.
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(GameHarness::Parameter(clicks[0], "FairyStateOnClick"), c.clicked);
    }
}

// Fired with a 30 s boost and a 60 s cool-down, saved with 10 s of boost left, and launched again
// at these moments after firing.
TEST(ManagerSlotTest, SkillTimersFollowTheWallClockAcrossRestarts) {
    struct Case {
        // Each number counts from the firing, not from the launch before it.
        std::vector<int> restartsAfter;
        ManagerState state;
        int remaining;
        const char* text;
        float cooking;
    };
    // The boost ends at 30 s and the cool-down at 90 s. At 25 s there are 5 s of boost left, at 50
    // s there are 90 - 50 = 40 s of cool-down, and at 100 s nothing. Launching at 50 and again at
    // 60 has to give 30: had the cool-down been counted from the first launch, the second would
    // show 50.
    const Case cases[] = {
        {{25}, ManagerState::Boosting, 5, "5s", 2.0f},
        {{50}, ManagerState::Cooldown, 40, "40s", 1.0f},
        {{100}, ManagerState::Ready, 0, "", 1.0f},
        // The cool-down began while the game was closed: a later launch counts from that moment.
        {{50, 60}, ManagerState::Cooldown, 30, "30s", 1.0f},
        {{25, 26}, ManagerState::Boosting, 4, "4s", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.restartsAfter));
        FairyGame g;
        g.Start({Fairy(Location::Kitchen, 0, ManagerSkill::CookingSpeed)});
        const double fired = g.game.clock.UnixTime();
        ASSERT_TRUE(g.TapSkill(g.BranchSlot(0)));
        // Plays on until 10 s of boost are left, which is the state the first restart finds.
        g.game.Run(kDuration - 10);
        for (int later : c.restartsAfter) {
            g.game.Restart();
            // The clock is moved between closing and launching, so the game does not see the time
            // pass and has to work it out from the save.
            g.game.clock.Set(fired + later);
            g.game.StartGame();
        }
        // Looked up after the last launch, because the seats of the earlier ones went with their
        // games.
        ManagerController& slot = g.BranchSlot(0);
        EXPECT_EQ(g.Profile(slot).state, c.state);
        EXPECT_EQ(g.Profile(slot).remainingTime, c.remaining);
        EXPECT_EQ(slot.timeText->text, c.text);
        EXPECT_FLOAT_EQ(g.Branch(0).boostController.cookingSpeedBoost, c.cooking);
    }
}

TEST(ManagerSlotTest, AFairyTakenOutDuringItsBoostForfeitsItAndSleepsOnWhereItGoes) {
    FairyGame g;
    g.Start({Fairy(Location::Kitchen, 0, ManagerSkill::CookingSpeed)});
    ProductionChain& chain = ProductionChain::Instance();
    const int id = GameManager::Instance().ProfileId(0);
    ManagerController& first = g.BranchSlot(0);
    ASSERT_TRUE(g.TapSkill(first));
    g.game.Run(5.0);

    // Taking the fairy out ends the boost, 5 s in, and starts the cool-down at that moment; the
    // remaining 25 s of boost are lost.
    chain.TakeOutFairy(id);
    EXPECT_FALSE(first.hasManager);
    EXPECT_TRUE(Neutral(g.Branch(0).boostController));
    EXPECT_TRUE(first.emptyManager->activeInHierarchy());
    EXPECT_FALSE(first.targetManager->activeInHierarchy());
    EXPECT_FALSE(first.activeButton->node()->activeInHierarchy()) << "an empty seat has no skill";
    EXPECT_EQ(first.timeText->text, "");

    g.game.Run(10.0);
    ASSERT_TRUE(chain.MoveFairy(id, Location::Kitchen, 1));
    ManagerController& second = g.BranchSlot(1);
    EXPECT_EQ(g.Profile(second).state, ManagerState::Cooldown);
    // The cool-down ran on for the 10 s the fairy spent without a seat, so 50 of its 60 s are left
    // when it sits down on the next floor.
    EXPECT_EQ(g.Profile(second).remainingTime, kCoolDown - 10);
    EXPECT_EQ(second.timeText->text, "50s");
    EXPECT_FALSE(second.activeButton->interactable);
    EXPECT_TRUE(Neutral(g.Branch(1).boostController));
    g.game.Run(10.0);
    EXPECT_EQ(first.timeText->text, "") << "the countdown left with the fairy";
    EXPECT_TRUE(Neutral(g.Branch(0).boostController));

    // With the 10 s out of a seat and the 10 s just played, this makes 70 s since the fairy was
    // taken out, past the 60 it needs.
    g.game.Run(kCoolDown - 10);
    EXPECT_EQ(g.Profile(second).state, ManagerState::Ready);
    EXPECT_TRUE(second.activeButton->interactable);
}

// The price displays hear the hub's fruit total, unchanged, whenever the cost cut starts or ends.
TEST(ManagerSlotTest, AnUpgradeCostSkillRepricesWhenItStartsAndWhenItEnds) {
    struct Case {
        const char* ending;
        std::function<void(FairyGame&)> end;
    };
    const Case cases[] = {
        {"by its countdown", [](FairyGame& g) { g.game.Run(kDuration + 0.5); }},
        {"by the fairy leaving",
         [](FairyGame&) { ProductionChain::Instance().TakeOutFairy(GameManager::Instance().ProfileId(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // Declared before the game, so it is destroyed after it and outlives the listener that
        // writes to it.
        std::vector<std::pair<double, int>> heard;
        FairyGame g;
        g.Tune(ManagerSkill::UpgradeCost, kDuration, kCoolDown, 20);
        g.Start({Fairy(Location::Kitchen, 0, ManagerSkill::UpgradeCost)});
        GameManager& hub = GameManager::Instance();
        const double cash = hub.database->cash;
        const BoostController& boost = g.Branch(0).boostController;
        // Records the cut in force at the moment of the call along with the total. That shows the
        // order: the cut has to be changed before the displays are told, or they would work out
        // their prices with the old one.
        hub.onCashChange.Subscribe([&](double total) { heard.emplace_back(total, boost.upgradeCostReduced); });

        ASSERT_TRUE(g.TapSkill(g.BranchSlot(0)));
        EXPECT_EQ(heard, (std::vector<std::pair<double, int>>{{cash, 20}}));
        c.end(g);
        // One call for the start and one for the end. The total is the same both times, since a
        // skill costs no fruit.
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard.back(), std::make_pair(cash, 0));
        // The listener holds references to this round's variables, so it is removed before they go
        // out of scope.
        hub.onCashChange.Clear();
    }
}

TEST(ManagerSlotTest, ASkillWithoutATuningEntryFiresAndEndsAtOnce) {
    FairyGame g;
    auto& entries = g.game.configuration.skillEffective;
    auto cooking = [](const Configuration::SkillEffective& e) { return e.skill == ManagerSkill::CookingSpeed; };
    // Removes the entries for every rank, after the constructor has tuned them and before the
    // launch reads them.
    entries.erase(std::remove_if(entries.begin(), entries.end(), cooking), entries.end());
    g.Start({Fairy(Location::Kitchen, 0, ManagerSkill::CookingSpeed)});
    ManagerController& slot = g.BranchSlot(0);
    ASSERT_TRUE(g.TapSkill(slot));

    // The tap is accepted, but with no entry there is neither a boost nor a cool-down: the seat is
    // ready again within the same tap, before any frame has run.
    EXPECT_EQ(g.Profile(slot).state, ManagerState::Ready);
    EXPECT_EQ(slot.timeText->text, "");
    EXPECT_TRUE(slot.activeButton->interactable);
    EXPECT_EQ(slot.skillSprite->sprite, "skills/cooking_speed_enable");
    EXPECT_TRUE(Neutral(g.Branch(0).boostController));
    EXPECT_EQ(slot.animator->animationName(), "idle");
}

TEST(ManagerSlotTest, EachRankShowsItsOwnMovingFigure) {
    const std::pair<Experience, const char*> ranks[] = {
        {Experience::Junior, "figures/fairy_junior"},
        {Experience::Senior, "figures/fairy_senior"},
        {Experience::Expert, "figures/fairy_expert"},
        {Experience::Master, "figures/fairy_master"},
    };
    FairyGame g;
    std::vector<ManagerProfile> fairies;
    for (int floor = 0; floor < 4; ++floor) {
        // One rank per floor, so the floor number serves as the index into the table of pictures
        // below.
        fairies.push_back(Fairy(Location::Kitchen, floor, ManagerSkill::CookingSpeed, ranks[floor].first));
    }
    // Four branches instead of the usual two, one for each fairy.
    g.Start(fairies, 4);
    // Gives the animations time to advance, which the check of the animator's time depends on.
    g.game.Run(0.5);
    for (int floor = 0; floor < 4; ++floor) {
        SCOPED_TRACE(ranks[floor].second);
        ManagerController& slot = g.BranchSlot(floor);
        const Node* figure = g.ShownFigure(slot);
        ASSERT_NE(figure, nullptr) << "exactly one figure is shown";
        EXPECT_EQ(figure->GetComponent<Image>()->sprite, ranks[floor].second);
        EXPECT_EQ(slot.animator, figure->GetComponent<Animator>());
        EXPECT_EQ(slot.animator->animationName(), "idle");
        EXPECT_GT(slot.animator->time(), 0.0) << "the figure moves";
    }
}

// A rectangle on the canvas.
struct Box {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool Overlaps(const Box& other) const {
        // Strict comparisons, so boxes that merely share an edge do not overlap: one from 0 to 10
        // and another from 10 to 20 are apart.
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
    bool Holds(const Box& inner) const {
        // Here a shared edge is allowed, so a box holds another of its own size.
        return left <= inner.left && inner.right <= right && bottom <= inner.bottom && inner.top <= top;
    }
};

Box CanvasBox(const Node& node) {
    CanvasRect rect = CanvasRect::OfNode(node);
    // Two opposite corners are enough for a node that is not turned. The minimum and maximum put
    // them in order even if a negative scale has swapped the sides.
    Vec2 a = node.TransformPoint({rect.left, rect.bottom});
    Vec2 b = node.TransformPoint({rect.right(), rect.top()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// What a player reads or sees move, and the pictures of objects; not the backgrounds, nor the
// tap areas without a picture that lie under a station's buttons.
bool IsNeighbour(const Node& node) {
    constexpr float kLargestObject = 60000.0f;
    // Labels and moving figures count at any size; the limit on area is for plain pictures.
    if (node.GetComponent<Text>() || node.GetComponent<Animator>()) {
        return true;
    }
    // An object of 200 by 250 covers 50000 square units and counts; one of 300 by 250 covers 75000
    // and is taken for a background.
    return node.GetComponent<Image>() != nullptr && node.size().x * node.size().y <= kLargestObject;
}

// Hidden ones too: the level-up arrows show while the fairy sits there. Not the guided hints:
// they point the way before the first fairy is hired.
void CollectNeighbours(const Node& node, const Node& slot, std::vector<const Node*>& into) {
    // Returning here leaves out everything below the node as well, so a seat is not compared with
    // its own parts.
    if (&node == &slot || node.name().starts_with("Tutorial_")) {
        return;
    }
    if (IsNeighbour(node)) {
        into.push_back(&node);
    }
    // The children are visited even when the node itself does not count, since a large background
    // may carry small labels.
    for (const Node* child : node.children()) {
        CollectNeighbours(*child, slot, into);
    }
}

TEST(ManagerSlotTest, TheSkillButtonAndItsCountdownFitBesideEverySeat) {
    // The places do not depend on a fairy being seated: every seat is measured empty, its skill
    // button at its full size.
    FairyGame g;
    g.Start({});
    ProductionChain& chain = ProductionChain::Instance();
    struct Station {
        const char* name;
        ManagerController* slot;
        // The node whose top and bottom limit the station's row. The lift and the silo share the
        // base of the tree.
        const Node* row;
    };
    const Node& base = g.game.Find("TreeBase");
    const Station stations[] = {
        {"branch", chain.kitchenController[0]->managerController, chain.kitchenController[0]->node()},
        {"lift", chain.elevator->managerController, &base},
        {"silo", chain.restaurant->managerController, &base},
    };
    for (const Station& station : stations) {
        SCOPED_TRACE(station.name);
        const Node& seat = *station.slot->node();
        std::vector<const Node*> others;
        CollectNeighbours(g.game.Find("KitchenContent"), seat, others);
        const Box row = CanvasBox(*station.row);
        // Only the height comes from the row; the sides are those of the canvas, 1080 units wide.
        const Box screen{0.0f, row.bottom, 1080.0f, row.top};
        // The button and the label are hidden on an empty seat, but their places can be measured
        // all the same.
        for (const Node* part : {station.slot->activeButton->node(), station.slot->timeText->node()}) {
            SCOPED_TRACE(part->name());
            const Box box = CanvasBox(*part);
            EXPECT_TRUE(screen.Holds(box)) << "it stays on its own row of the screen";
            EXPECT_FALSE(box.Overlaps(CanvasBox(seat))) << "it lies beside the seat";
            EXPECT_FALSE(box.Overlaps(CanvasBox(*station.slot->targetManager))) << "and beside the fairy";
            for (const Node* other : others) {
                EXPECT_FALSE(box.Overlaps(CanvasBox(*other)))
                    << "it covers " << other->parent()->name() << "/" << other->name();
            }
        }
    }
}

TEST(ManagerSlotTest, AnEmptySeatShowsNoFairyAndNoSkill) {
    FairyGame g;
    g.Start({});
    ProductionChain& chain = ProductionChain::Instance();
    // One seat of each kind of station: a branch, the lift and the silo.
    for (ManagerController* slot :
         {&g.BranchSlot(0), chain.elevator->managerController, chain.restaurant->managerController}) {
        EXPECT_FALSE(slot->hasManager);
        EXPECT_TRUE(slot->emptyManager->activeInHierarchy());
        EXPECT_FALSE(slot->targetManager->activeInHierarchy());
        EXPECT_FALSE(slot->activeButton->node()->activeInHierarchy());
        // Asked directly and not through Profile, which treats a seat without a fairy as a
        // failure.
        EXPECT_EQ(slot->managerProfile(), nullptr);
    }
}

}  // namespace
