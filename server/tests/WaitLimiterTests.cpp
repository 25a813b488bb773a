#include "server/limits/WaitLimiter.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::matchd {
namespace {

using Ticket = std::unique_ptr<WaitLimiter::Ticket>;

// Two accounts of one player fill address "home"; the players woken are kept in `woken`.
struct FullHome {
    std::vector<std::string> woken;
    WaitLimiter limiter{{2, 4, 6}, [this](const std::string& player) { woken.push_back(player); }};
    std::vector<Ticket> attacker;

    FullHome() {
        for (const char* account : {"a1", "a1", "a2", "a2"})
            attacker.push_back(limiter.enter(account, "home"));
    }
};

TEST(WaitLimiterTest, APlayerWithNoWaitAtAFullAddressTakesTheOldestWaitOfWhoeverHoldsTheMost) {
    FullHome home;
    for (const auto& ticket : home.attacker)
        ASSERT_TRUE(ticket);

    auto honest = home.limiter.enter("honest", "home");
    ASSERT_TRUE(honest) << "shut out by another player's accounts";
    EXPECT_TRUE(home.attacker[0]->isCut());
    EXPECT_FALSE(home.attacker[1]->isCut());
    EXPECT_EQ(home.woken, std::vector<std::string>{"a1"});
    // The address stays full: the honest player's second wait is refused, and so is a2 at its cap.
    EXPECT_FALSE(home.limiter.enter("honest", "home"));
    EXPECT_FALSE(home.limiter.enter("a2", "home"));
    // Next cut comes from a2, now the one holding the most there.
    auto other = home.limiter.enter("neighbour", "home");
    ASSERT_TRUE(other);
    EXPECT_TRUE(home.attacker[2]->isCut());
    // A cut wait leaves once: after it ends the address is still exactly full.
    home.attacker[0].reset();
    home.attacker[2].reset();
    EXPECT_FALSE(home.limiter.enter("a1", "home")) << "a1 still holds one there";
    // Everyone there now holds one wait: nobody's is cut, or the place would only go round.
    EXPECT_FALSE(home.limiter.enter("a3", "home")) << "let in: a cut wait was counted out twice, or one was cut";
    EXPECT_EQ(home.woken.size(), 2u);
    EXPECT_FALSE(honest->isCut());
    EXPECT_FALSE(home.attacker[1]->isCut());
    EXPECT_FALSE(home.attacker[3]->isCut());
    // Once one leaves, the next player gets its place without a cut.
    home.attacker[1].reset();
    EXPECT_TRUE(home.limiter.enter("a3", "home"));
    EXPECT_EQ(home.woken.size(), 2u);
}

TEST(WaitLimiterTest, CutsKeepThePlayerAndTotalCaps) {
    FullHome home;
    auto away = home.limiter.enter("b", "away");
    auto awayAgain = home.limiter.enter("b", "away");
    ASSERT_TRUE(away && awayAgain);
    // All six waits taken: another address is refused, the full address still makes room by a cut.
    EXPECT_FALSE(home.limiter.enter("c", "elsewhere"));
    auto honest = home.limiter.enter("honest", "home");
    ASSERT_TRUE(honest);
    EXPECT_FALSE(home.limiter.enter("c", "elsewhere")) << "the cut gave its place to the honest player only";
    // A player at its own cap elsewhere gets nothing by a cut.
    EXPECT_FALSE(home.limiter.enter("b", "home"));
    EXPECT_EQ(home.woken.size(), 1u);
    // The cut wait handed its place over already: ending it frees nothing more.
    ASSERT_TRUE(home.attacker[0]->isCut());
    home.attacker[0].reset();
    EXPECT_FALSE(home.limiter.enter("c", "elsewhere"));
    home.attacker.clear();
    EXPECT_TRUE(home.limiter.enter("c", "elsewhere"));
}

} // namespace
} // namespace velmora::matchd
