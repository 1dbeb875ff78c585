/*
 * Sends text commands to a running game and checks both the reply and the state the hub, the
 * economy and the production chain are left in. Each test starts its own game and sends its
 * commands through one helper, where an empty reply means success and any other text is the reason
 * for refusal. Where an effect needs time to settle, the game runs on for a moment between the
 * command and the checks.
 */
#include <string>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "content/DeveloperCommands.h"
#include "economy/Database.h"
#include "hub/GameManager.h"
#include "managers/ManagerController.h"
#include "platform/engine/Scene.h"
#include "production/ProductionChain.h"

namespace {

class DeveloperCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { game.StartGame(); }

    std::string Run(const std::string& command) {
        // The handler is looked up on each call. If the scene has none, the returned text fails
        // the caller's comparison instead of a null pointer being followed.
        auto* commands = game.scene().FindObjectOfType<DeveloperCommands>();
        return commands ? commands->Run(command) : "no handler in the scene";
    }

    GameHarness game;
};

TEST_F(DeveloperCommandsTest, SetAWorldUpThroughTheHubAndTheChain) {
    int before = GameManager::Instance().BranchCount();
    double fruit = GameManager::Instance().database->cash;
    EXPECT_EQ(Run("add-branch 2"), "");
    EXPECT_EQ(Run("add-fruit 500"), "");
    // The numbers are floor, rank and skill: floor 1 is kitchen slot 1, rank 2 is Expert and skill
    // 3 is LoadingSpeed.
    EXPECT_EQ(Run("hire kitchen 1 2 3"), "");
    // Without numbers the rank and skill are left to the command; the lift's seat is slot 0.
    EXPECT_EQ(Run("hire lift"), "");
    game.Run(1.0);

    EXPECT_EQ(GameManager::Instance().BranchCount(), before + 2);
    EXPECT_DOUBLE_EQ(GameManager::Instance().database->cash, fruit + 500.0);
    ProductionChain& chain = ProductionChain::Instance();
    ManagerController* branchSeat = chain.Slot(Location::Kitchen, 1);
    ASSERT_NE(branchSeat, nullptr);
    ASSERT_TRUE(branchSeat->hasManager);
    EXPECT_EQ(branchSeat->managerProfile()->experience, Experience::Expert);
    EXPECT_EQ(branchSeat->managerProfile()->skill, ManagerSkill::LoadingSpeed);
    EXPECT_TRUE(chain.Slot(Location::Elevator, 0)->hasManager);
}

// Branches added past a cloud barrier clear it, so that the next clouds stand where they belong.
TEST_F(DeveloperCommandsTest, BranchesAddedPastTheCloudsClearThem) {
    const int step = game.configuration.kitchen.barrierStep;
    const int start = GameManager::Instance().BranchCount();
    ASSERT_LT(start, step);
    // The count is chosen to end two past the barrier. With a step of 25 and a start of 1 it would
    // be 26, giving 27 branches.
    ASSERT_EQ(Run("add-branch " + std::to_string(step - start + 2)), "");
    game.Run(0.5);
    const BarrierData& barrier = GameManager::Instance().World().barrier;
    EXPECT_EQ(GameManager::Instance().BranchCount(), step + 2);
    EXPECT_EQ(barrier.nextBarrierFloor, 2 * step);
    EXPECT_EQ(barrier.state, BarrierState::Locked);
    EXPECT_TRUE(game.Shows("BarrierEnabled")) << "the sloth guards the next branch";

    // From step + 2 this lands exactly on 2 * step, at the next barrier but not past it, so clouds
    // show instead of the sloth.
    ASSERT_EQ(Run("add-branch " + std::to_string(step - 2)), "");
    game.Run(0.5);
    EXPECT_TRUE(game.Shows("BarrierDisable")) << "the next clouds stand at " << 2 * step;
    GameManager::Instance().World().barrier.state = BarrierState::Process;
    EXPECT_EQ(Run("add-branch"), "add-branch stops at clouds that are clearing");
    EXPECT_EQ(GameManager::Instance().BranchCount(), 2 * step);
}

TEST_F(DeveloperCommandsTest, ASecondHireInOneSeatSendsTheFirstFairyBackToTheList) {
    ASSERT_EQ(Run("add-branch"), "");
    ASSERT_EQ(Run("hire silo 0"), "");
    ASSERT_EQ(Run("hire silo 1"), "");
    const auto& fairies = GameManager::Instance().World().profile;
    int seated = 0;
    for (const ManagerProfile& fairy : fairies) {
        // Counting over the whole profile list also catches a replaced fairy that is still marked
        // as assigned, which reading the slot alone would miss.
        seated += fairy.assign && fairy.location == Location::Restaurant ? 1 : 0;
    }
    EXPECT_EQ(seated, 1);
    EXPECT_EQ(ProductionChain::Instance().Slot(Location::Restaurant, 0)->managerProfile()->experience,
              Experience::Senior);
}

TEST_F(DeveloperCommandsTest, RefuseWhatTheyCannotDoAndChangeNothing) {
    int branches = GameManager::Instance().BranchCount();
    std::size_t fairies = GameManager::Instance().World().profile.size();
    struct Case {
        const char* command;
        const char* problem;
    };
    // NaN has its own row because it compares false with everything, so a plain "not above 0" test
    // written as <= would let it through.
    const Case cases[] = {
        {"", "no command"},
        {"grow", "unknown command \"grow\""},
        {"add-branch 0", "add-branch takes a count from 1 to 200"},
        {"add-branch many", "add-branch takes a count from 1 to 200"},
        {"add-fruit -5", "add-fruit takes an amount above 0"},
        {"add-fruit nan", "add-fruit takes an amount above 0"},
        {"add-crystals 1.5", "add-crystals takes a whole number above 0"},
        {"hire", "hire takes kitchen <floor>, lift or silo"},
        {"hire kitchen 99", "there is no such station"},
        {"hire lift 4", "a rank is 0 (Junior) to 3 (Master)"},
        {"hire lift 1 6", "a skill is 0 to 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command), c.problem) << c.command;
    }
    EXPECT_EQ(GameManager::Instance().BranchCount(), branches);
    EXPECT_EQ(GameManager::Instance().World().profile.size(), fairies);
}

}  // namespace
