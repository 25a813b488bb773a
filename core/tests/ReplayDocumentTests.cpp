/*
 * Checks the replay document that GameExport keeps for a game. The document is a dictionary
 * holding a header (version, timestamp, board layout, players, theme), a list of board states and,
 * once the game ends, an outcome. RecordedGame drives plays through the ruler, and each applied
 * play adds one state while the previous state is annotated with the play made from it, both
 * players' turn counts and any bonus. Other tests cover the half-round inversion that shows the
 * document from the other player's side, the export identifier, and how the installed
 * ReplayEnvironment decides the theme, aliases and player types. Boards are five by five, and
 * squares are read by row-major index.
 */
#include "ReplayTestGame.h"
#include "kit/formats/Json.h"
#include "kit/foundation/Random.h"

#include <cstdlib>
#include <ctime>

namespace velmora::test {
namespace {

// Row-major index on the five-wide board: (1,4) gives 4 × 5 + 1 = 21.
constexpr std::size_t at(int x, int y) {
    return std::size_t(y * 5 + x);
}

// Builds the annotation a state carries for the play made from it. The kinds seen here are "R" for
// a regular play and "Sl" or "Sr" for a special play with a left or right rampart.
kit::Value playOf(int x, int y, const char* kind) {
    return kit::Value(kit::Dictionary{{"x", std::uint64_t(x)}, {"y", std::uint64_t(y)}, {"kind", kind}});
}

// The plays a player has left in the current turn, and the plays it will have in its next turn.
kit::Value counts(std::uint64_t current, std::uint64_t next) {
    return kit::Value(kit::Dictionary{{"current_turn_count", current}, {"next_turn_count", next}});
}

// Keys come in the dictionary's own iteration order. The expected lists below are alphabetical, so
// the comparisons rely on that order.
std::vector<std::string> keysOf(const kit::Value& value) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : value.asDictionary())
        keys.push_back(key);
    return keys;
}

using ReplayDocument = GameTest;

TEST_F(ReplayDocument, ANewGameHasItsLayoutPlayersAndOneState) {
    auto recorded = RecordedGame::make();
    const kit::Value document = recorded.document();

    EXPECT_EQ(keysOf(document),
              (std::vector<std::string>{"gameboard", "gameboard_states", "max_play_count_by_turn", "player1",
                                        "player2", "theme", "timestamp", "version"}));
    EXPECT_EQ(document["version"], kit::Value(kit::Bundle::shortVersion()));
    EXPECT_EQ(document["timestamp"].asString().size(), 12u);
    EXPECT_EQ(document["max_play_count_by_turn"], kit::Value(4u));
    EXPECT_EQ(document["gameboard"]["tile_count_by_side"], kit::Value(5u));
    // One tile type per square of the 5 × 5 board.
    EXPECT_EQ(document["gameboard"]["tile_types"].size(), 25u);
    EXPECT_EQ(document["theme"], kit::Value("green-orange-light"));
    EXPECT_EQ(document["player1"],
              kit::Value(kit::Dictionary{
                  {"username", recorded.game->player1()->title()}, {"image_url", ""}, {"type", "local"}}));
    EXPECT_EQ(document["player2"]["type"], kit::Value("local"));

    ASSERT_EQ(recorded.stateCount(), 1u);
    const kit::Value start = recorded.state(0);
    EXPECT_EQ(keysOf(start),
              (std::vector<std::string>{"just_played", "player1", "player2", "states", "substates"}));
    // Player 1 is on turn with two plays left and two for its next turn, while player 2 has none
    // now. Codes 1 and 2 mark the two kings in opposite corners, and no square has been played
    // yet.
    EXPECT_EQ(start["player1"], counts(2, 2));
    EXPECT_EQ(start["player2"], counts(0, 2));
    EXPECT_EQ(start["states"].at(at(0, 4)), kit::Value(1u));
    EXPECT_EQ(start["states"].at(at(4, 0)), kit::Value(2u));
    EXPECT_EQ(start["just_played"], kit::Value(kit::Array(25, kit::Value(0u))));
}

TEST_F(ReplayDocument, EachPlayRecordsABoardAndAnnotatesThePreviousOne) {
    auto recorded = RecordedGame::make();
    // Player 1's two plays use up its turn, so player 2 plays next. Player 2's second play is a
    // special one that fortifies the square it has just taken.
    ASSERT_TRUE(recorded.regular(1, 4));
    ASSERT_TRUE(recorded.regular(2, 4)); // the turn passes
    ASSERT_TRUE(recorded.regular(3, 0));
    ASSERT_TRUE(recorded.special(3, 0, TileSubStateRampartLeft));
    ASSERT_TRUE(recorded.regular(0, 3));
    drain();
    // One starting state plus one per applied play: 1 + 5 = 6.
    ASSERT_EQ(recorded.stateCount(), 6u);

    struct Expected {
        kit::Value player1, player2; // counts, then the play made from this state (null for none)
        kit::Value play1, play2;
    };
    // Each row holds both players' counts in a state and the play made from it, if any. The last
    // state has no play yet.
    const Expected expected[] = {
        {counts(2, 2), counts(0, 2), playOf(1, 4, "R"), {}},
        {counts(1, 2), counts(0, 2), playOf(2, 4, "R"), {}}, // annotated after the turn passed
        {counts(0, 2), counts(2, 2), {}, playOf(3, 0, "R")},
        {counts(0, 2), counts(1, 2), {}, playOf(3, 0, "Sl")},
        {counts(2, 2), counts(0, 2), playOf(0, 3, "R"), {}},
        {counts(1, 2), counts(0, 2), {}, {}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "state " << i);
        const kit::Value state = recorded.state(i);
        kit::Value player1 = state["player1"], player2 = state["player2"];
        EXPECT_EQ(player1["play"], expected[i].play1);
        EXPECT_EQ(player2["play"], expected[i].play2);
        // The play entry is checked and removed first, so the rest of the dictionary can be
        // compared whole with the counts.
        player1.mutableDictionary()->erase("play");
        player2.mutableDictionary()->erase("play");
        EXPECT_EQ(player1, expected[i].player1);
        EXPECT_EQ(player2, expected[i].player2);
    }

    const kit::Value second = recorded.state(2);
    // Code 3 marks player 1's ordinary tiles. just_played flags only the latest square, (2,4), and
    // not (1,4).
    EXPECT_EQ(second["states"].at(at(1, 4)), kit::Value(3u));
    EXPECT_EQ(second["states"].at(at(2, 4)), kit::Value(3u));
    EXPECT_EQ(second["just_played"].at(at(2, 4)), kit::Value(1u));
    const kit::Value fortified = recorded.state(4);
    // Code 4 marks player 2's tile, and substate 4 is the left rampart. State 3 still shows
    // substate 0 there because it was recorded before the special play.
    EXPECT_EQ(fortified["states"].at(at(3, 0)), kit::Value(4u));
    EXPECT_EQ(fortified["substates"].at(at(3, 0)), kit::Value(4u)); // left
    EXPECT_EQ(recorded.state(3)["substates"].at(at(3, 0)), kit::Value(0u));
}

TEST_F(ReplayDocument, RampartSidesTravelAsCodesOneToFour) {
    auto recorded = RecordedGame::make(
        boardFromPicture({". . . . B", ". . . . .", "a^ av a< a> a*", "a1 . . . .", "A . . . ."}));
    // Row y = 2 carries one rampart mark per column. The codes run clockwise from up: up 1, right
    // 2, down 3, left 4. The mark at x = 4 gives 0.
    const kit::Value substates = recorded.state(0)["substates"];
    const std::pair<int, std::uint64_t> codes[] = {{0, 1}, {1, 3}, {2, 4}, {3, 2}, {4, 0}};
    for (auto [x, code] : codes)
        EXPECT_EQ(substates.at(at(x, 2)), kit::Value(code)) << "x " << x;
    EXPECT_EQ(substates.at(at(0, 3)), kit::Value(0u)) << "a drag value is no rampart";
}

TEST_F(ReplayDocument, CapturesEarnBonusAndARepeatedPlayGivesTheOpponentOne) {
    // Taking (1,4) cuts off two groups of player 2: two extra plays.
    auto capture = RecordedGame::make(
        boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". b> . . .", "A b b^ a ."}));
    ASSERT_TRUE(capture.regular(1, 4));
    // The bonus of two is noted on the state the capturing play was made from. State 1 then shows
    // one play left and 2 + 2 = 4 for the next turn.
    EXPECT_EQ(capture.state(0)["player1"]["bonus"], kit::Value(2u)); // still in the queue
    EXPECT_EQ(capture.state(1)["player1"], counts(1, 4));
    ASSERT_TRUE(capture.regular(0, 3));
    drain();
    EXPECT_EQ(capture.state(1)["player1"]["bonus"], kit::Value(2u)); // moved to the next turn
    EXPECT_EQ(capture.state(2)["player1"], counts(0, 4));
    // A state with no opponent bonus has no "opponent_bonus" key at all, rather than a zero.
    EXPECT_FALSE(capture.state(0)["player1"].contains("opponent_bonus"));

    // Player 2 takes back the square player 1 took in its last turn.
    auto repeat = RecordedGame::make(
        boardFromPicture({". . . . B", ". . . . b", "a a a a .", "a . . . .", "A . . . ."}));
    // Player 1 takes (4,2) and plays (2,1), which ends its turn; player 2 then plays (4,2) back.
    ASSERT_TRUE(repeat.regular(4, 2));
    ASSERT_TRUE(repeat.regular(2, 1));
    drain();
    ASSERT_TRUE(repeat.regular(4, 2));
    const kit::Value retaken = repeat.state(2)["player2"];
    EXPECT_EQ(retaken["play"], playOf(4, 2, "R"));
    // The retaking player's annotation records the bonus its opponent earns, so player 1's next
    // turn holds 2 + 1 = 3 plays.
    EXPECT_EQ(retaken["opponent_bonus"], kit::Value(1u));
    EXPECT_FALSE(retaken.contains("bonus"));
    EXPECT_EQ(repeat.state(3)["player1"], counts(0, 3));
}

TEST_F(ReplayDocument, AGameWonOnItsTurnsLastPlayRecordsTheMoverAndTheOutcome) {
    auto recorded = RecordedGame::make(
        boardFromPicture({"a a a . B", "a . . . .", "a . . . .", "a . . . .", "A . . . ."}));
    ASSERT_TRUE(recorded.regular(3, 0));
    ASSERT_TRUE(recorded.regular(4, 0)); // takes the king with the turn's last play
    drain();
    ASSERT_TRUE(recorded.ruler->isGameFinished());
    // One starting state plus two plays; the end of the game adds no state of its own.
    ASSERT_EQ(recorded.stateCount(), 3u);
    EXPECT_EQ(recorded.state(1)["player1"]["play"], playOf(4, 0, "R"));
    EXPECT_FALSE(recorded.state(1)["player2"].contains("play"));
    EXPECT_EQ(recorded.document()["game_outcome"],
              kit::Value(kit::Dictionary{{"player1", "won"}, {"player2", "lost"}}));
}

TEST_F(ReplayDocument, AGameWonInMidTurnRecordsAtOnce) {
    auto recorded = RecordedGame::make(
        boardFromPicture({". . . . B", ". . . . b", "b b b b b", "b . . . .", "A . . . ."}));
    // Player 2 wins with the first play of its turn, while it still has plays left. The outcome
    // and the fourth state are already in the document before the final drain().
    ASSERT_TRUE(recorded.regular(1, 4));
    ASSERT_TRUE(recorded.regular(2, 4));
    drain();
    ASSERT_TRUE(recorded.regular(0, 4)); // player 2 takes the king with its first play
    ASSERT_TRUE(recorded.ruler->isGameFinished());
    ASSERT_EQ(recorded.stateCount(), 4u);
    EXPECT_EQ(recorded.state(2)["player2"]["play"], playOf(0, 4, "R"));
    // The king's square now holds player 2's ordinary tile, code 4.
    EXPECT_EQ(recorded.state(3)["states"].at(at(0, 4)), kit::Value(4u));
    EXPECT_EQ(recorded.document()["game_outcome"],
              kit::Value(kit::Dictionary{{"player1", "lost"}, {"player2", "won"}}));
    drain();
}

TEST(ReplayOutcome, EndStateTexts) {
    // A code outside the known outcomes, such as 9, gives an empty text, as GameOutcomeNone does.
    const std::pair<unsigned, const char*> texts[] = {{GameOutcomeNone, ""},
                                                      {GameOutcomeWon, "won"},
                                                      {GameOutcomeLost, "lost"},
                                                      {GameOutcomeQuit, "quit"},
                                                      {GameOutcomeTimeExpired, "time_expired"},
                                                      {9, ""}};
    for (auto [outcome, text] : texts)
        EXPECT_EQ(GameExport::endGameStateString(outcome), text) << outcome;

    ReplayTestGame game;
    // The outcome is written straight onto a bare ReplayTestGame, with no ruler or board involved.
    GameExport::addEndStatePlayer1Player2(game, GameOutcomeQuit, GameOutcomeTimeExpired);
    EXPECT_EQ(kit::Value(game.document)["game_outcome"],
              kit::Value(kit::Dictionary{{"player1", "quit"}, {"player2", "time_expired"}}));
}

TEST_F(ReplayDocument, AnIndexWithinTheListReplacesItsStateAndOneBeyondAppends) {
    auto recorded = RecordedGame::make();
    // With one state stored, index 7 lies beyond the list. It appends at the end, giving 2 states
    // rather than padding to 8. Index 0 then replaces the starting state in place.
    GameExport::addStateAtIndex(*recorded.game, 7);
    EXPECT_EQ(recorded.stateCount(), 2u);
    GameExport::addStateAtIndex(*recorded.game, 0);
    EXPECT_EQ(recorded.stateCount(), 2u);
}

TEST_F(ReplayDocument, AGameWithoutADocumentIsLeftAlone) {
    auto local = LocalGame::make();
    ASSERT_TRUE(local.regular(1, 4)); // the ruler records nothing and does not fail
    EXPECT_EQ(local.ruler->totalPlayCount(), 1u);
}

TEST(ReplayIdentifier, BeginsWithTheCreationMinute) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ReplayTestGame game;
    std::tm created{};
    created.tm_year = 2026 - 1900;
    created.tm_mon = 11;
    created.tm_mday = 14;
    created.tm_hour = 6;
    created.tm_min = 7;
    created.tm_sec = 59;
    game.created = kit::Date{double(::timegm(&created))};
    // Seeding the shared random source makes the run repeatable. The two identifiers must still
    // differ, so each call draws fresh digits.
    kit::Random::sharedInstance().seed(7);
    const std::string first = GameExport::exportIDFromGame(game);
    const std::string second = GameExport::exportIDFromGame(game);
    for (const std::string& id : {first, second}) {
        // Seventeen digits: twelve for the creation minute, with the seconds dropped even at 59,
        // then five more.
        EXPECT_EQ(id.size(), 17u) << id;
        EXPECT_EQ(id.substr(0, 12), "202612140607") << id;
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    }
    EXPECT_NE(first, second);
}

// The document seen by the other player.
class ReplayInversion : public GameTest {
protected:
    // Player 1 fills (1,4) and (1,3), then player 2 takes (3,0) and fortifies it with a right
    // rampart, which gives five states. The outcome is then set so that inversion has one to swap.
    void SetUp() override {
        GameTest::SetUp();
        recorded = RecordedGame::make();
        ASSERT_TRUE(recorded.regular(1, 4));
        ASSERT_TRUE(recorded.regular(1, 4 - 1));
        drain();
        ASSERT_TRUE(recorded.regular(3, 0));
        ASSERT_TRUE(recorded.special(3, 0, TileSubStateRampartRight));
        drain();
        GameExport::addEndStatePlayer1Player2(*recorded.game, GameOutcomeWon, GameOutcomeLost);
    }
    RecordedGame recorded;
};

TEST_F(ReplayInversion, TurnsBoardsPlaysAndOutcomes) {
    const kit::Value original = recorded.document();
    const kit::Value inverted(GameExport::invertExport(recorded.game->document));

    // Header entries pass through unchanged; only the two sides of the outcome swap.
    for (const char* key :
         {"version", "timestamp", "max_play_count_by_turn", "gameboard", "player1", "player2", "theme"})
        EXPECT_EQ(inverted[key], original[key]) << key;
    EXPECT_EQ(inverted["game_outcome"], kit::Value(kit::Dictionary{{"player1", "lost"}, {"player2", "won"}}));

    // State 4 is the last one, recorded after the rampart was placed.
    const kit::Value before = original["gameboard_states"].at(4);
    const kit::Value after = inverted["gameboard_states"].at(4);
    // Inversion turns the board half a round, moving (x,y) to (4-x,4-y), and swaps each side's
    // codes: 1 with 2 and 3 with 4.
    EXPECT_EQ(after["states"].at(at(4, 0)),
              kit::Value(2u)); // player 1's king, now player 2's, in the far corner
    EXPECT_EQ(after["states"].at(at(0, 4)), kit::Value(1u));
    EXPECT_EQ(after["states"].at(at(3, 0)), kit::Value(4u)); // player 1's tile from (1,4), now player 2's
    EXPECT_EQ(after["states"].at(at(1, 4)), kit::Value(3u)); // player 2's tile from (3,0), now player 1's
    EXPECT_EQ(before["substates"].at(at(3, 0)), kit::Value(2u));
    // Rampart codes turn with the board: right (2) at (3,0) becomes left (4) at (1,4).
    EXPECT_EQ(after["substates"].at(at(1, 4)), kit::Value(4u)); // right becomes left
    EXPECT_EQ(after["player1"], before["player2"]);
    EXPECT_EQ(after["player2"], before["player1"]);

    // The annotations point at the turned squares.
    EXPECT_EQ(original["gameboard_states"].at(0)["player1"]["play"], playOf(1, 4, "R"));
    // Annotations move to the other player, and their squares and rampart letters turn as well:
    // (1,4) becomes (3,0) and "Sr" becomes "Sl".
    EXPECT_EQ(inverted["gameboard_states"].at(0)["player2"]["play"], playOf(3, 0, "R"));
    EXPECT_EQ(original["gameboard_states"].at(3)["player2"]["play"], playOf(3, 0, "Sr"));
    EXPECT_EQ(inverted["gameboard_states"].at(3)["player1"]["play"], playOf(1, 4, "Sl"));

    // Twice turned is the original.
    EXPECT_EQ(kit::Value(GameExport::invertExport(inverted.asDictionary())), original);
}

TEST_F(ReplayInversion, WorksOnTheDocumentReadBackFromJson) {
    const std::string text = kit::Json::write(kit::Value(recorded.game->document));
    auto parsed = kit::Json::parse(text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, kit::Value(recorded.game->document)); // numbers read back as the same values
    // Inverting the parsed document must give the same result as inverting the in-memory one.
    EXPECT_EQ(kit::Value(GameExport::invertExport(parsed->asDictionary())),
              kit::Value(GameExport::invertExport(recorded.game->document)));
}

TEST(ReplayInvertMatrix, TurnsHalfARoundByType) {
    using GameExport::invertMatrixCountInvertType;
    const auto list = [](std::initializer_list<std::uint64_t> values) {
        kit::Array array;
        for (auto v : values)
            array.emplace_back(v);
        return array;
    };
    // A count of 2 means a 2 × 2 matrix: the list is reversed, then its values are mapped. For
    // states, 1↔2 and 3↔4 turn {4,3,2,1} into {3,4,1,2}. For rampart codes, 1↔3 and 2↔4 give
    // {2,1,4,3}. Plain only reverses.
    EXPECT_EQ(invertMatrixCountInvertType(list({1, 2, 3, 4}), 2, GameExport::InvertTypeStates),
              list({3, 4, 1, 2}));
    EXPECT_EQ(invertMatrixCountInvertType(list({1, 2, 3, 4}), 2, GameExport::InvertTypeRampartCodes),
              list({2, 1, 4, 3}));
    EXPECT_EQ(invertMatrixCountInvertType(list({1, 2, 3, 4}), 2, GameExport::InvertTypePlain),
              list({4, 3, 2, 1}));
    // A short source gives 0 for what it lacks; values outside 1..4 stay as they are.
    EXPECT_EQ(invertMatrixCountInvertType(list({7, 0}), 2, GameExport::InvertTypeStates), list({0, 0, 0, 7}));

    // A side of 2^40 would ask for a huge matrix, yet the result holds 25 cells, and the one-cell
    // source leaves the rest as zeros.
    kit::Dictionary oversized{{"gameboard", kit::Dictionary{{"tile_count_by_side", std::uint64_t(1) << 40}}},
                              {"gameboard_states", kit::Array{kit::Dictionary{{"states", list({1})}}}}};
    const kit::Value inverted(GameExport::invertExport(oversized));
    EXPECT_EQ(inverted["gameboard_states"].at(0)["states"].size(), 25u); // never beyond the largest board
}

class OnlineEnvironment : public ReplayEnvironment {
public:
    std::optional<std::string> themeExportString() const override { return "blue-green-dark"; }
    bool isCreatedByLocalPlayer(const BaseGame&) const override { return createdByLocalPlayer; }
    bool isOnlinePlayer(const Player&) const override { return true; }
    // Only the player at turn 0 has an alias. The other player gets none, so its entry is written
    // without "username".
    std::optional<std::string> onlineAlias(const Player& player) const override {
        if (player.playerTurn() == 0) return "Ann";
        return std::nullopt;
    }
    // Set by a test to say whether the local player made the match, which governs whether the
    // theme is written.
    bool createdByLocalPlayer = false;
};

class AliasOnlyEnvironment : public ReplayEnvironment {
public:
    // Overrides only isOnlinePlayer and leaves the theme to the base class.
    bool isOnlinePlayer(const Player&) const override { return true; }
};

TEST_F(ReplayDocument, TheThemeComesFromItsSourceAlsoAfterAnotherEnvironmentIsInstalled) {
    std::optional<std::string> chosen = "purple-amber-dark";
    // The theme source is set on the environment in place before the new one is installed. The
    // test expects the new environment to report it still.
    ReplayEnvironment::sharedInstance()->setThemeSource([&chosen] { return chosen; });
    ReplayEnvironment::install(std::make_shared<AliasOnlyEnvironment>());
    EXPECT_EQ(ReplayEnvironment::sharedInstance()->themeExportString(), chosen);
    auto recorded = RecordedGame::make();
    EXPECT_EQ(recorded.document()["theme"].asString(), "purple-amber-dark");
    // With the source now empty and the old entry erased, recording a state must not write a theme
    // back.
    chosen = std::nullopt;
    recorded.game->document.erase("theme");
    GameExport::addStateAtIndex(*recorded.game, 1);
    EXPECT_FALSE(recorded.document().contains("theme")); // no theme known: no entry
    // Paired with the install above, so later tests do not see this environment.
    ReplayEnvironment::install(nullptr);
}

TEST_F(ReplayDocument, OnlineGamesCarryTheCreatorsThemeAndAliases) {
    auto environment = std::make_shared<OnlineEnvironment>();
    ReplayEnvironment::install(environment);
    auto recorded = RecordedGame::make();
    recorded.game->online = true;
    recorded.game->document.erase("theme");

    // Recording a state rewrites the header from the environment. The game is online and was not
    // created locally, so no theme is written, and both players become "gamecenter".
    GameExport::addStateAtIndex(*recorded.game, 1);
    EXPECT_FALSE(recorded.document().contains("theme")); // the opponent made the match
    EXPECT_EQ(recorded.document()["player1"],
              kit::Value(kit::Dictionary{{"username", "Ann"}, {"image_url", ""}, {"type", "gamecenter"}}));
    EXPECT_EQ(recorded.document()["player2"],
              kit::Value(kit::Dictionary{{"image_url", ""}, {"type", "gamecenter"}}));

    // Once the local player is the creator, the next recorded state writes the environment's
    // theme.
    environment->createdByLocalPlayer = true;
    GameExport::addStateAtIndex(*recorded.game, 2);
    EXPECT_EQ(recorded.document()["theme"], kit::Value("blue-green-dark"));
    ReplayEnvironment::install(nullptr);
}

TEST_F(ReplayDocument, TheComputerIsRecordedAsAi) {
    auto recorded = RecordedGame::make(kingsOnlyBoard(), Player::make<ComputerLikePlayer>(1, 2, 4));
    EXPECT_EQ(recorded.document()["player2"]["type"], kit::Value("ai"));

    kit::Dictionary document;
    // With invert set, the players are written in swapped seats, so the computer shows as player
    // 1.
    GameExport::setPlayersGameInvert(document, *recorded.game, true);
    EXPECT_EQ(kit::Value(document)["player1"]["type"], kit::Value("ai"));
    EXPECT_EQ(kit::Value(document)["player2"]["type"], kit::Value("local"));
}

} // namespace
} // namespace velmora::test
