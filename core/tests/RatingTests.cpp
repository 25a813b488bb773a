/*
 * Checks the rating engine's arithmetic and the score record built on it. The expected rows pin
 * each update to K times the gap between the game's result and the expected score. K is chosen by
 * the player's own rating band, and the new rating never goes below zero. Score records are
 * checked for their display texts and for keeping all three fields through a keyed archive round
 * trip.
 */
#include "core/rating/ELOEngine.h"
#include "core/rating/ELOScore.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmora {
namespace {

TEST(ELOEngine, RatingAfterAGame) {
    struct Case {
        std::int64_t own, opponent;
        bool won;
        std::int64_t expected;
    };
    // Worked row: 1000 against 1100, won, gives an expected score of about 0.36. K is 32 below
    // 2100, and 32 × 0.64 ≈ 20.5 keeps its whole part, so the result is 1020. At equal ratings the
    // expected score is 0.5, so K/2 is won or lost: 16, 12 or 8 by band.
    const Case cases[] = {
        {1000, 1000, true, 1016},
        {1000, 1000, false, 984},
        // 24 x 0.001 truncates to no gain.
        {2200, 1000, true, 2200},
        {2200, 1000, false, 2176},
        {1000, 2200, true, 1031},
        // 10 - 16 is below zero: the floor holds.
        {10, 10, false, 0},
        {0, 0, false, 0},
        // K by the player's own band.
        {2099, 2099, true, 2115},
        {2100, 2100, true, 2112},
        {2399, 2399, false, 2387},
        {2400, 2400, true, 2408},
        {1000, 1100, true, 1020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " vs " << c.opponent << (c.won ? " won" : " lost"));
        EXPECT_EQ(ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(c.own, c.opponent, c.won),
                  c.expected);
    }
}

TEST(ELOEngine, ExpectedScoreIsComputedInSinglePrecision) {
    // The literals are floats widened to double, so an engine that worked in double would fail
    // these exact comparisons; 0.5 is exact in both precisions.
    EXPECT_EQ(ELOEngine::expectedScoreOppponentRating(1000, 1000), 0.5);
    // The single-precision results, not the double ones (0.35993500019711494, 0.99900099900099915).
    EXPECT_EQ(ELOEngine::expectedScoreOppponentRating(1000, 1100), 0.35993501543998718);
    EXPECT_EQ(ELOEngine::expectedScoreOppponentRating(2200, 1000), 0.99900096654891968);
}

TEST(ELOEngine, ExtremeScoresStayInRange) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    // The highest rating beating the lowest must come back unchanged instead of overflowing past
    // the maximum.
    EXPECT_EQ(ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(top, bottom, true), top);
    EXPECT_EQ(ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(bottom, top, false), 0);
    // A negative rating that gains about 31 points is still below zero, so the floor returns 0.
    EXPECT_EQ(ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(-50, 1000, true), 0);
}

TEST(ELOEngine, BandsAndGroups) {
    EXPECT_EQ(ELOEngine::defaultRating(), 1000);
    // Each pair sits on a band edge: K is 32 up to 2099, 24 from 2100 to 2399, and 16 from 2400
    // on.
    const std::pair<std::int64_t, int> kFactors[] = {{0, 32},    {2099, 32}, {2100, 24},
                                                     {2399, 24}, {2400, 16}, {9000, 16}};
    for (auto [rating, k] : kFactors)
        EXPECT_EQ(ELOEngine::kFactorFromRating(rating), k) << rating;
    // Groups change at 800, 1200 and 1800, and a negative rating falls in group 1.
    const std::pair<std::int64_t, int> groups[] = {{-5, 1},   {799, 1},  {800, 2},  {1199, 2},
                                                   {1200, 3}, {1799, 3}, {1800, 4}, {5000, 4}};
    for (auto [rating, group] : groups)
        EXPECT_EQ(ELOEngine::playerGroupFromRating(rating), group) << rating;
}

TEST(ELOScore, Texts) {
    EXPECT_EQ(ELOScore("p", 1000, 1016).operation(), "1000 + 16");
    EXPECT_EQ(ELOScore("p", 1000, 984).operation(), "1000 - 16");
    EXPECT_EQ(ELOScore("p", 1000, 1000).operation(), "1000 + 0");
    EXPECT_EQ(ELOScore("p", 1000, 1016).stringValue(), "1016");
    EXPECT_EQ(ELOScore("p", 0, 0).stringValue(), "0");
}

TEST(ELOScore, ArchiveKeepsTheThreeFields) {
    const ELOScore score("G:1234", 2400, 2391);
    const kit::Data data = kit::archivedData(score);
    // Decoding is given the list of classes it may build, and ELOScore has to be in that list.
    auto decoded = kit::unarchive<ELOScore>(data, {kit::archiveClass<ELOScore>()});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded.value()->playerID(), "G:1234");
    EXPECT_EQ(decoded.value()->oldValue(), 2400);
    EXPECT_EQ(decoded.value()->currentValue(), 2391);
}

} // namespace
} // namespace velmora
