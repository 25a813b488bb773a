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

TEST(WaitLimiterTest, WithEveryPlaceTakenAPlayerWithNoWaitTakesOneFromTheAddressHoldingTheMost) {
    FullHome home;
    auto away = home.limiter.enter("b", "away");
    auto awayAgain = home.limiter.enter("b", "away");
    ASSERT_TRUE(away && awayAgain);
    // All six waits taken: a player elsewhere gets the oldest wait of "home", the biggest address.
    auto c = home.limiter.enter("c", "elsewhere");
    ASSERT_TRUE(c) << "shut out by the other addresses' waits";
    EXPECT_TRUE(home.attacker[0]->isCut());
    EXPECT_EQ(home.woken, std::vector<std::string>{"a1"});
    // A player already waiting, or at its own cap, gets nothing by a cut.
    EXPECT_FALSE(home.limiter.enter("c", "elsewhere"));
    EXPECT_FALSE(home.limiter.enter("b", "home"));
    // "home" (3) holds no more than one beyond "elsewhere" (1) plus the next: nothing moves between
    // them; inside "home" the player holding two still gives one up.
    auto neighbour = home.limiter.enter("neighbour", "home");
    ASSERT_TRUE(neighbour);
    EXPECT_TRUE(home.attacker[2]->isCut());
    auto d = home.limiter.enter("d", "elsewhere");
    ASSERT_TRUE(d) << "elsewhere holds one and home three";
    EXPECT_TRUE(home.attacker[1]->isCut()) << "home's oldest wait, everyone there holding one";
    // Two at each address now: one with none takes the oldest of the first of them, one with one
    // takes nothing (the place would only go back and forth).
    EXPECT_FALSE(home.limiter.enter("e", "elsewhere"));
    auto e = home.limiter.enter("e", "fourth");
    ASSERT_TRUE(e);
    EXPECT_TRUE(away->isCut());
    EXPECT_FALSE(home.limiter.enter("f", "fourth"));
    EXPECT_FALSE(awayAgain->isCut() || c->isCut() || d->isCut() || neighbour->isCut());
    EXPECT_EQ(home.woken.size(), 4u);
    // A cut wait handed its place over already: ending it frees nothing more.
    away.reset();
    EXPECT_FALSE(home.limiter.enter("f", "fourth"));
    awayAgain.reset();
    EXPECT_TRUE(home.limiter.enter("f", "fourth"));
}

} // namespace
} // namespace velmora::matchd
