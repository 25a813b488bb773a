// Once the replay document no longer fits in the match data it travels through the replay store: a
// read of the match shows its turn, its board and its document together, and neither player's plays
// are lost to a document that arrives late.
#include "online/tests/OnlineGameTestSupport.h"

#include <functional>
#include <vector>

namespace velmora::test {
namespace {

// The shared replay store, with downloads that answer only when the test lets them through (or fail).
class HeldDownloads : public MemoryReplays {
public:
    void downloadDictionary(const std::string& identifier, DownloadCompletion completion) override {
        if (failDownloads) {
            ++failed;
            kit::dispatchMain([completion] {
                completion(std::nullopt, kit::Error{"Replays", 3, "offline"});
            });
            return;
        }
        if (!holdDownloads) return MemoryReplays::downloadDictionary(identifier, std::move(completion));
        // The document is taken as it is now: a slow answer carries an older one.
        MemoryReplays::downloadDictionary(identifier, [this, completion](auto document, auto error) {
            held.push_back([completion, document, error] { completion(document, error); });
        });
    }
    void releaseNewestFirst() {
        auto answers = std::move(held);
        held.clear();
        for (auto answer = answers.rbegin(); answer != answers.rend(); ++answer)
            (*answer)();
    }
    void releaseOldestFirst() {
        auto answers = std::move(held);
        held.clear();
        for (const auto& answer : answers)
            answer();
    }

    bool holdDownloads = false;
    bool failDownloads = false;
    int failed = 0;
    std::vector<std::function<void()>> held;
};

class OnlineGameReplayDocument : public OnlineGameTest {
protected:
    void SetUp() override {
        OnlineGameTest::SetUp();
        downloads = std::make_shared<HeldDownloads>();
        replays = downloads;
        // Room for the game but not for its document from the first turn on.
        dataLimit = 3000;
        ann = signedIn("Ann");
        bob = signedIn("Bob");
        opened = matchAtBobsFirstTurn(ann, bob);
        ASSERT_TRUE(opened.annGame && opened.bobGame);
        ASSERT_TRUE(opened.bobGame->isYourTurn());
        ASSERT_FALSE(opened.annGame->matchDataIncludeExport()) << "the document travels through the store";
        ASSERT_EQ(opened.bobGame->exportDictionary(), opened.annGame->exportDictionary());
    }

    static std::size_t boardsIn(const OnlineGame& game) {
        return kit::Value(game.exportDictionary())["gameboard_states"].size();
    }
    // Plays as a tap would: only on the local player's turn. Answers whether the turn was played.
    static bool playAsThePlayer(const std::shared_ptr<OnlineGame>& game,
                                std::initializer_list<TilePosition> positions) {
        for (auto position : positions) {
            if (!game->isYourTurn() || !game->localPlayer()->allowUserInteraction()) return false;
            EXPECT_TRUE(game->ruler()->applyPlay(Play{position, PlayKindRegular, 0}));
        }
        return true;
    }
    static void expectBobsTurnOnTheBoard(const OnlineGame& game) {
        EXPECT_EQ(stateAt(game, 4, 1), TileStatePlayer2);
        EXPECT_EQ(stateAt(game, 3, 0), TileStatePlayer2);
    }

    enum class Order { OldestFirst, NewestFirst };
    // Ann reads Bob's turn half played, then whole; both documents are slow.
    void readBobsTurnHalfThenWholeAnsweredIn(Order order) {
        auto& annGame = opened.annGame;
        auto& bobGame = opened.bobGame;
        downloads->holdDownloads = true;
        play(bobGame, {{4, 1}});
        settle();
        annGame->update();
        settle();
        play(bobGame, {{3, 0}});
        settle();
        annGame->update();
        settle();
        ASSERT_EQ(downloads->held.size(), 2u);

        downloads->holdDownloads = false;
        order == Order::NewestFirst ? downloads->releaseNewestFirst() : downloads->releaseOldestFirst();
        settle();
        EXPECT_TRUE(annGame->isYourTurn());
        expectBobsTurnOnTheBoard(*annGame);
        EXPECT_EQ(annGame->exportDictionary(), bobGame->exportDictionary());
    }

    std::shared_ptr<HeldDownloads> downloads;
    OnlineProfile ann;
    OnlineProfile bob;
    OpenedMatch opened;
};

TEST_F(OnlineGameReplayDocument, PlaysMadeWhileTheOpponentsDocumentIsOnItsWayAreNotLost) {
    auto& annGame = opened.annGame;
    auto& bobGame = opened.bobGame;
    const std::size_t boardsBefore = boardsIn(*annGame);
    // Every read of Bob's turn (its event's and Ann's own) waits for a slow document.
    downloads->holdDownloads = true;
    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    ASSERT_TRUE(bobGame->isOpponentTurn());
    annGame->update();
    settle();
    ASSERT_FALSE(downloads->held.empty());

    // Ann plays the moment her turn shows.
    const std::initializer_list<TilePosition> annsTurn{{0, 2}, {2, 4}};
    EXPECT_FALSE(playAsThePlayer(annGame, annsTurn)) << "no turn to play before its document";
    downloads->holdDownloads = false;
    downloads->releaseOldestFirst();
    settle();
    expectBobsTurnOnTheBoard(*annGame);
    playAsThePlayer(annGame, annsTurn);
    settle();

    ASSERT_TRUE(annGame->isOpponentTurn());
    EXPECT_EQ(stateAt(*annGame, 0, 2), TileStatePlayer1);
    EXPECT_EQ(boardsIn(*annGame), boardsBefore + 4) << "Bob's turn and Ann's in her document";
    bobGame->update();
    settle();
    ASSERT_TRUE(bobGame->isYourTurn());
    EXPECT_EQ(bobGame->exportDictionary(), annGame->exportDictionary());
}

TEST_F(OnlineGameReplayDocument, PlaysOnTheShownTurnOutliveALateDocumentOfANewerRead) {
    auto& annGame = opened.annGame;
    auto& bobGame = opened.bobGame;
    annGame->update();
    settle();
    // Ann quits out of turn: a newer match on Bob's turn, with the data of Ann's turn. Its reads'
    // documents are slow.
    downloads->holdDownloads = true;
    std::optional<kit::Error> quit{kit::Error{"test", 0, "no answer"}};
    annGame->forfeitWithoutUpdateWithOutcomeRemoveCompletion(kit::MatchOutcome::Quit, AfterEnd::KeepGame,
                                                             [&](auto error) { quit = error; });
    settle();
    ASSERT_FALSE(quit) << quit->message;
    bobGame->update();
    settle();
    ASSERT_FALSE(downloads->held.empty());
    ASSERT_TRUE(bobGame->isYourTurn());
    const std::size_t boardsBefore = boardsIn(*bobGame);
    play(bobGame, {{4, 1}});
    settle();
    ASSERT_EQ(boardsIn(*bobGame), boardsBefore + 1);

    downloads->holdDownloads = false;
    downloads->releaseOldestFirst();
    settle();
    EXPECT_EQ(stateAt(*bobGame, 4, 1), TileStatePlayer2);
    EXPECT_EQ(boardsIn(*bobGame), boardsBefore + 1) << "the late document does not take Bob's play away";
    // The quit is still taken: Bob wins.
    bobGame->update();
    settle();
    EXPECT_TRUE(bobGame->isMatchEnded());
    EXPECT_TRUE(bobGame->hasLocalPlayerWon());
}

TEST_F(OnlineGameReplayDocument, ANewerReadOvertakesOneWaitingForItsDocument) {
    readBobsTurnHalfThenWholeAnsweredIn(Order::NewestFirst);
}

TEST_F(OnlineGameReplayDocument, AnOlderReadWaitingForItsDocumentGivesWayToANewerOne) {
    readBobsTurnHalfThenWholeAnsweredIn(Order::OldestFirst);
}

TEST_F(OnlineGameReplayDocument, AFailedDownloadLeavesTheGameAsItWasAndSaysSo) {
    auto& annGame = opened.annGame;
    auto& bobGame = opened.bobGame;
    const auto documentBefore = annGame->exportDictionary();
    downloads->failDownloads = true;
    play(bobGame, {{4, 1}, {3, 0}});
    settle();

    std::optional<kit::Error> answer;
    int answers = 0;
    annGame->updateWithCompletion([&](auto, std::optional<kit::Error> error) {
        ++answers;
        answer = error;
    });
    settle();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer);
    EXPECT_FALSE(annGame->isYourTurn());
    EXPECT_EQ(stateAt(*annGame, 4, 1), TileStateEmpty);
    EXPECT_EQ(annGame->exportDictionary(), documentBefore);

    // The same read is taken again once the store answers.
    downloads->failDownloads = false;
    annGame->update();
    settle();
    EXPECT_TRUE(annGame->isYourTurn());
    expectBobsTurnOnTheBoard(*annGame);
    EXPECT_EQ(annGame->exportDictionary(), bobGame->exportDictionary());
}

TEST_F(OnlineGameReplayDocument, AnEndedMatchShowsItsEndEvenWithoutItsDocument) {
    auto& annGame = opened.annGame;
    downloads->failDownloads = true;
    std::optional<kit::Error> forfeited{kit::Error{"test", 0, "no answer"}};
    opened.bobGame->forfeit([&](auto error) { forfeited = error; });
    settle();
    ASSERT_FALSE(forfeited) << forfeited->message;

    annGame->update();
    settle();
    ASSERT_GT(downloads->failed, 0);
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_TRUE(annGame->hasLocalPlayerWon());
}

} // namespace
} // namespace velmora::test
