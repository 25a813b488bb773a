// The sides of an online game: titles from the service's players and outcomes for the replay.
#include "core/replay/GameOutcome.h"
#include "online/game/OnlinePlayer.h"
#include "online/game/VLMatchRequest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Each row gives a display name, an alias, whether the player is the local one, then the expected
// title and short title. The last row checks that empty names give empty titles.
TEST(OnlineGamePlayer, TitlesFollowTheServicesPlayer) {
    struct Case {
        const char* displayName;
        const char* alias;
        bool local;
        const char* title;
        const char* shortTitle;
    };
    for (const auto& c :
         {Case{"Anna Maria Berg", "anna", true, "Anna Maria Berg", "AMB"},
          Case{"Anna Maria Berg", "anna", false, "anna", "AMB"}, Case{"Anna", "zed", true, "Anna", "z"},
          Case{"  Émile   Zola ", "ez", false, "ez", "ÉZ"}, Case{"", "", false, "", ""}}) {
        auto player = Player::make<OnlinePlayer>(1);
        // A player counts as local when this ID matches the "p1" passed to setGkPlayer. Rows 1 and
        // 2 differ only in this, and give the display name or the alias as the title.
        player->setLocalPlayerID(c.local ? "p1" : "someone-else");
        player->setGkPlayer({"p1", c.alias, c.displayName, false, ""});
        EXPECT_EQ(player->title(), c.title) << c.displayName;
        EXPECT_EQ(player->shortTitleFromDisplayName(), c.shortTitle) << c.displayName;
    }
}

TEST(OnlineGamePlayer, OutcomesExportAsTheReplayCountsThem) {
    // Tied and None both export as GameOutcomeNone; every other outcome keeps its own value.
    const std::pair<kit::MatchOutcome, unsigned> cases[] = {
        {kit::MatchOutcome::Won, GameOutcomeWon},   {kit::MatchOutcome::Lost, GameOutcomeLost},
        {kit::MatchOutcome::Quit, GameOutcomeQuit}, {kit::MatchOutcome::TimeExpired, GameOutcomeTimeExpired},
        {kit::MatchOutcome::Tied, GameOutcomeNone}, {kit::MatchOutcome::None, GameOutcomeNone}};
    for (auto [outcome, exported] : cases) {
        auto player = Player::make<OnlinePlayer>(0);
        player->setParticipant({"p1", kit::ParticipantStatus::Done, outcome, std::nullopt});
        EXPECT_EQ(player->exportOutcome(), exported) << static_cast<int>(outcome);
    }
}

// Touches are taken only once a participant is set whose ID equals the local player ID. With no
// participant, or another player's, none are taken.
TEST(OnlineGamePlayer, OnlyTheLocalPlayerTakesTouches) {
    auto player = Player::make<OnlinePlayer>(0);
    player->setLocalPlayerID("me");
    EXPECT_FALSE(player->allowUserInteraction());
    player->setParticipant({"you", kit::ParticipantStatus::Active, kit::MatchOutcome::None, std::nullopt});
    EXPECT_FALSE(player->allowUserInteraction());
    player->setParticipant({"me", kit::ParticipantStatus::Active, kit::MatchOutcome::None, std::nullopt});
    EXPECT_TRUE(player->allowUserInteraction());
}

// An unrated player asks for the group of a 1000 rating; a 1900 rating gives group 4.
TEST(OnlineGamePlayer, TheMatchmakerOfAnUnratedPlayerAsksForTheDefaultGroup) {
    EXPECT_EQ(VLMatchRequest::forRating(std::nullopt).playerGroup, ELOEngine::playerGroupFromRating(1000));
    EXPECT_EQ(VLMatchRequest::forRating(1900).playerGroup, 4);
    // An invitation request lists exactly the invited player's ID.
    EXPECT_EQ(VLMatchRequest::inviting("bob").playersToInvite, std::vector<std::string>{"bob"});
}

} // namespace
} // namespace velmora
