// The match data as the other player sends it: round trips, and damaged or doctored tables that
// must be refused without touching the game.
#include "core/board/GameboardStateContainer.h"
#include "core/game/Gameboard.h"
#include "core/replay/GameExport.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/formats/PropertyList.h"
#include "online/game/OnlineGameExport.h"
#include "online/tests/OnlineGameTestSupport.h"

#include <cstring>

namespace velmora::test {
namespace {

// A table written by hand, as a faulty or hostile peer could.
class HandWrittenTable : public kit::Archivable {
public:
    // Each entry is written as it stands, with any key and value type, under the class name the
    // game's data uses, so tests can build tables the game's own export never writes.
    kit::Dictionary entries;
    std::string archiveClassName() const override { return "MatchData"; }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override {
        for (const auto& [key, value] : entries)
            coder.encodeValue(key, value);
    }
};

// Ann invites Bob and plays one move on her copy, so the game has a board, players and a document
// to encode.
class MatchDataArchive : public OnlineGameTest {
protected:
    void SetUp() override {
        OnlineGameTest::SetUp();
        ann = signedIn("Ann");
        bob = signedIn("Bob");
        matchID = invitation(ann, bob);
        game = ann.game(matchID);
        ASSERT_TRUE(game);
        play(game, {{0, 3}});
        settle();
    }

    // The game's own data, its entries opened for editing.
    kit::Dictionary entriesOf(const kit::Data& data) {
        // The data is read as a property list whose "$top" dictionary holds the game's entries; if
        // reading fails, the expectation records it and an empty dictionary comes back.
        auto root = kit::PropertyList::read(std::span<const std::uint8_t>(data));
        EXPECT_TRUE(root);
        return root ? root->asDictionary().at("$top").asDictionary() : kit::Dictionary{};
    }
    kit::Data written(kit::Dictionary entries) {
        HandWrittenTable table;
        // The table names its own class through archiveClassName, so any copied class entry is
        // dropped.
        entries.erase("$class");
        table.entries = std::move(entries);
        return kit::archivedData(table);
    }
    kit::Data boardData(std::uint8_t side, std::uint8_t state) {
        // Copies the game's current board and changes only its side and the state of tile 12, so
        // each case breaks just the field it names.
        GameboardState record = *game->gameboard()->gameboardStateContainer()->gameboardState();
        record.tileNumberBySide = side;
        record.states[12] = state;
        return kit::archivedData(GameboardStateContainer(record));
    }

    OnlineProfile ann, bob;
    std::string matchID;
    std::shared_ptr<OnlineGame> game;
};

// For both include flags, a fresh game made from the same match reads the data; it must report the
// flag it found and hold the same board bytes, turn, plays left, identifier and creator.
TEST_F(MatchDataArchive, RoundTripsWithAndWithoutTheDocument) {
    for (bool inside : {true, false}) {
        auto other = OnlineGame::make(game->match(), {ann.service, ann.center, replays, {}});
        auto includes = OnlineGameExport::updateGameWithData(
            *other, OnlineGameExport::dataFromGameIncludeExport(*game, inside));
        ASSERT_TRUE(includes);
        EXPECT_EQ(*includes, inside);
        EXPECT_EQ(std::memcmp(other->gameboard()->gameboardStateContainer()->gameboardState(),
                              game->gameboard()->gameboardStateContainer()->gameboardState(),
                              sizeof(GameboardState)),
                  0);
        EXPECT_EQ(other->ruler()->playerTurn(), game->ruler()->playerTurn());
        EXPECT_EQ(other->player1()->playsLeft(), game->player1()->playsLeft());
        EXPECT_EQ(other->exportIdentifier(), game->exportIdentifier());
        EXPECT_EQ(other->creatorID(), ann.playerID());
        // The reader's document matches the writer's only when the document travelled inside the
        // data.
        EXPECT_EQ(other->exportDictionary() == game->exportDictionary(), inside);
    }
}

TEST_F(MatchDataArchive, EmptyDataKeepsTheDocumentInsideAndChangesNothing) {
    const auto before = *game->gameboard()->gameboardStateContainer()->gameboardState();
    // updateWithMatchData gives back something true on refusal and false when accepted; empty data
    // is accepted, changes no board and leaves the include flag on.
    EXPECT_FALSE(game->updateWithMatchData({}));
    EXPECT_TRUE(game->matchDataIncludeExport());
    EXPECT_EQ(
        std::memcmp(&before, game->gameboard()->gameboardStateContainer()->gameboardState(), sizeof before),
        0);
}

// The game's export writes no score for a player without one, and reading such data must leave the
// score already held on player 1 as the same object.
TEST_F(MatchDataArchive, APlayerWithoutAScoreWritesNoneAndKeepsTheOneHeld) {
    auto entries = entriesOf(OnlineGameExport::dataFromGameIncludeExport(*game, true));
    EXPECT_FALSE(entries.contains("player1_score"));
    EXPECT_FALSE(entries.contains("player2_score"));
    auto held = std::make_shared<ELOScore>(ann.playerID(), 1200, 1216);
    game->onlinePlayer1()->setEloScore(held);
    EXPECT_FALSE(game->updateWithMatchData(written(entries)));
    EXPECT_EQ(game->onlinePlayer1()->eloScore(), held);
}

// Each case takes the good entries, breaks one thing and must be refused, leaving the board,
// identifier, creator and player 1's plays left exactly as before.
TEST_F(MatchDataArchive, DamagedTablesAreRefusedAndTheGameStaysAsItWas) {
    const auto good = entriesOf(OnlineGameExport::dataFromGameIncludeExport(*game, true));
    struct Case {
        const char* name;
        std::function<kit::Data(kit::Dictionary)> damage;
    };
    const std::vector<Case> cases{
        {"not an archive",
         [](kit::Dictionary) {
             return kit::Data{1, 2, 3, 4};
         }},
        {"identifier that names a path",
         [&](kit::Dictionary e) {
             e["export_identifier"] = kit::Value("../../escape");
             return written(e);
         }},
        {"identifier with letters",
         [&](kit::Dictionary e) {
             e["export_identifier"] = kit::Value("12ab");
             return written(e);
         }},
        {"creator from outside the match",
         [&](kit::Dictionary e) {
             e["creator_id"] = kit::Value("stranger");
             return written(e);
         }},
        {"creator of the wrong type",
         [&](kit::Dictionary e) {
             e["creator_id"] = kit::Value(7);
             return written(e);
         }},
        {"board of another side",
         [&](kit::Dictionary e) {
             e["gameboard_state"] = kit::Value(boardData(4, 0));
             return written(e);
         }},
        {"tile state out of range",
         [&](kit::Dictionary e) {
             e["gameboard_state"] = kit::Value(boardData(5, 9));
             return written(e);
         }},
        {"player archive that is garbage",
         [&](kit::Dictionary e) {
             e["player1"] = kit::Value(kit::Data{9, 9});
             return written(e);
         }},
        {"player on the wrong side",
         [&](kit::Dictionary e) {
             // Player 2's archive is well formed, so only its seat is wrong.
             e["player1"] = e["player2"];
             return written(e);
         }},
        {"ruler where a player belongs",
         [&](kit::Dictionary e) {
             // The ruler's archive is valid data, but of the wrong kind for a player entry.
             e["player2"] = e["ruler"];
             return written(e);
         }},
        {"include flag that is text",
         [&](kit::Dictionary e) {
             e["include_export"] = kit::Value("yes");
             return written(e);
         }},
        {"document that is a list",
         [&](kit::Dictionary e) {
             e["export_dictionary"] = kit::Value(kit::Array{});
             return written(e);
         }},
    };
    for (const auto& c : cases) {
        // Taken inside the loop, so each case is compared with the state the previous refused case
        // left.
        const auto before = *game->gameboard()->gameboardStateContainer()->gameboardState();
        const auto identifier = game->exportIdentifier();
        const auto creator = game->creatorID();
        const auto playsLeft = game->player1()->playsLeft();
        EXPECT_TRUE(game->updateWithMatchData(c.damage(good))) << c.name;
        EXPECT_EQ(std::memcmp(&before, game->gameboard()->gameboardStateContainer()->gameboardState(),
                              sizeof before),
                  0)
            << c.name;
        EXPECT_EQ(game->exportIdentifier(), identifier) << c.name;
        EXPECT_EQ(game->creatorID(), creator) << c.name;
        EXPECT_EQ(game->player1()->playsLeft(), playsLeft) << c.name;
    }
}

TEST_F(MatchDataArchive, ReplayIdentifiersTakeOnlyTheDocumentsForm) {
    // Accepted forms are ASCII digits with at most one trailing "r"; the rejected ones cover empty
    // text, a lone "r", an "r" in the middle, path characters, a trailing space, full-width digits
    // and a doubled "r".
    for (const char* good : {"20240101000012345", "20240101000012345r", "7"})
        EXPECT_TRUE(OnlineGameExport::isReplayIdentifier(good)) << good;
    for (const char* bad : {"", "r", "12r3", "12/34", "..", "12345 ", "１２", "20240101000012345rr"})
        EXPECT_FALSE(OnlineGameExport::isReplayIdentifier(bad)) << bad;
}

// The data says a document is included, but the entry is removed; the reader must take it from the
// replay store under the identifier, answer with no error and report that the document did not
// travel inside.
TEST_F(MatchDataArchive, AnAnnouncedDocumentThatIsMissingComesFromTheReplayStore) {
    replays->documents[game->exportIdentifier()] = game->exportDictionary();
    auto entries = entriesOf(OnlineGameExport::dataFromGameIncludeExport(*game, true));
    entries.erase("export_dictionary");
    auto reader = OnlineGame::make(game->match(), {ann.service, ann.center, replays, {}});
    std::optional<kit::Error> answer{kit::Error{"test", 0, "no answer"}};
    reader->updateWithMatchDataErrorCompletion(
        written(entries), std::nullopt, [&](auto, std::optional<kit::Error> error) { answer = error; });
    settle();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(reader->matchDataIncludeExport());
    EXPECT_EQ(reader->exportDictionary(), game->exportDictionary());
}

// Games saved before identifiers took their one form: the data is read without its identifier, no
// document is asked for under it (no store takes it), and the game keeps one of the form.
TEST_F(MatchDataArchive, AnIdentifierOfTheOldFormIsReplacedAndNeverAskedFor) {
    // The identifier is set to a value of the old form, which the reader must not keep.
    auto entries = entriesOf(OnlineGameExport::dataFromGameIncludeExport(*game, false));
    entries["export_identifier"] = kit::Value("2024010100001234");
    auto reader = OnlineGame::make(game->match(), {ann.service, ann.center, replays, {}});
    std::optional<kit::Error> answer{kit::Error{"test", 0, "no answer"}};
    reader->updateWithMatchDataErrorCompletion(
        written(entries), std::nullopt, [&](auto, std::optional<kit::Error> error) { answer = error; });
    settle();
    EXPECT_FALSE(answer) << answer->message;
    EXPECT_EQ(std::memcmp(reader->gameboard()->gameboardStateContainer()->gameboardState(),
                          game->gameboard()->gameboardStateContainer()->gameboardState(),
                          sizeof(GameboardState)),
              0);
    // isExportID accepting the reader's identifier shows the old value was replaced rather than
    // kept.
    EXPECT_TRUE(GameExport::isExportID(reader->exportIdentifier())) << reader->exportIdentifier();
}

} // namespace
} // namespace velmora::test
