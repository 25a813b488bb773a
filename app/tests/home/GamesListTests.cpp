/*
 * Checks how the home screen files, draws and updates its list of games, and where it places the
 * new-game button. The fixture fills the game store, launches to the home screen, then reads the
 * data source's sections and the collection view's cells. Each section is indexed by its
 * GamesMenuSectionType value, so a section type doubles as the section number of an index path.
 * Tests move the virtual clock with advance() so that store changes, language changes and
 * animations reach the list before it is read. Online rows are covered only for the order in which
 * match-update answers may open a game.
 */
#include "app/home/GamesMenuDataSource.h"
#include "app/home/LocalGameCell.h"
#include "app/home/VLGameStateButton.h"
#include "app/tests/AppTestSupport.h"
#include "core/game/Player.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/CollectionViewFlowLayout.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/lists/VLCollectionView.h"
#include "ui/players/PlayerImage.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/screens/VLScrollViewContainer.h"
#include "ui/style/ThemeHandler.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class GamesListTest : public AppTest {
protected:
    /// Two local games, two against the computer (one waiting for it), a finished one of each.
    void fillStore() {
        // The third argument is whose turn it is (0 or 1). The fourth orders games within a
        // section from highest to lowest: Your turn reads localNew 300, aiThinking 250, aiMine
        // 200, localOld 100.
        localOld = addGame(GameModeLocal, false, 0, 100);
        localNew = addGame(GameModeLocal, false, 1, 300);
        aiMine = addGame(GameModeAI, false, 0, 200);
        aiThinking = addGame(GameModeAI, false, 1, 250);
        finishedLocal = addGame(GameModeLocal, true, 1, 50);
        finishedAI = addGame(GameModeAI, true, 0, 400);
    }
    // Returns a copy of one section's games, picked by section type from the data source's
    // sections.
    std::vector<std::shared_ptr<Game>> section(GamesMenuSectionType type) {
        return home()->dataSource()->sections()[type].games();
    }
    // Null when nothing is at the path or the view there is not a LocalGameCell, so callers assert
    // on it before use.
    std::shared_ptr<LocalGameCell> cellAt(kit::IndexPath path) {
        return std::dynamic_pointer_cast<LocalGameCell>(
            home()->collectionView()->cellForItemAtIndexPath(path));
    }

    // Null until fillStore runs. Tests that skip it add their games directly with addGame.
    std::shared_ptr<Game> localOld, localNew, aiMine, aiThinking, finishedLocal, finishedAI;
};

TEST_F(GamesListTest, GamesAreFiledInTheirSectionsLatestFirst) {
    // The store is filled before launching, so the list is built from games already present rather
    // than from changes arriving later.
    fillStore();
    launchToHome();
    const auto& source = *home()->dataSource();
    // All four sections exist even when some have no games.
    ASSERT_EQ(source.sections().size(), 4u);
    using Games = std::vector<std::shared_ptr<Game>>;
    // No online games were added, so nothing can be an invitation.
    EXPECT_TRUE(section(GamesMenuSectionTypeInvitations).empty());
    // A game left on the computer's turn waits for no one: the computer plays once it is opened.
    EXPECT_EQ(section(GamesMenuSectionTypeYourTurn), (Games{localNew, aiThinking, aiMine, localOld}));
    // Local and computer games never wait on a remote opponent, so every unfinished one lands in
    // Your turn.
    EXPECT_TRUE(section(GamesMenuSectionTypeWaitingForOpponent).empty());
    // Finished games are also latest first: 400 comes before 50.
    EXPECT_EQ(section(GamesMenuSectionTypeGameOver), (Games{finishedAI, finishedLocal}));
    // A section without games has no header.
    auto& list = *home()->collectionView();
    // The collection view keeps the empty sections too, so index paths stay aligned with section
    // types.
    EXPECT_EQ(list.numberOfSections(), 4u);
    EXPECT_FALSE(home()->dataSource()->hasTitleForSection(GamesMenuSectionTypeInvitations));
    EXPECT_TRUE(home()->dataSource()->hasTitleForSection(GamesMenuSectionTypeYourTurn));
    // Section 0 is Invitations, which is empty, and section 1 is Your turn, which has four games.
    EXPECT_FALSE(list.supplementaryViewForElementKind(kit::CollectionViewFlowLayout::kSectionHeader, {0, 0}));
    EXPECT_TRUE(list.supplementaryViewForElementKind(kit::CollectionViewFlowLayout::kSectionHeader, {1, 0}));
    ASSERT_TRUE(cellAt({1, 0}));
    // The first row of Your turn is the highest-ordered game, localNew at 300.
    EXPECT_EQ(cellAt({1, 0})->game(), localNew);
    // localNew was stored with turn 1, so the second player's picture is the highlighted one.
    EXPECT_TRUE(cellAt({1, 0})->gameButton()->playerImage2()->isHighlighted());
    EXPECT_FALSE(cellAt({1, 0})->gameButton()->playerImage1()->isHighlighted());
    EXPECT_TRUE(cellAt({1, 0})->gameButton()->gameboardImageView()->image());
    ASSERT_TRUE(cellAt({1, 1}));
    // Row 1 is aiThinking, where the computer is to move. Its text names the computer by its level
    // title, and the expected string assumes the Medium level.
    const auto& computersTurn = cellAt({1, 1})->gameButton()->label()->attributedText();
    ASSERT_TRUE(computersTurn);
    EXPECT_EQ(computersTurn->string(), TextFormat::fill(Localization::sharedInstance().localizedString("player_turn"),
                                                        {AIPlayer::titleForLevel(AILevel::Medium)}));
}

TEST_F(GamesListTest, StateTextsNameTheRightPlayer) {
    // Each case sets the turn and the finished flag, then names the localization key whose filled
    // text the button must show.
    struct Case {
        GameMode mode;
        bool finished;
        std::uint64_t turn;
        const char* expected;
    };
    for (const auto& [mode, finished, turn, expected] :
         {Case{GameModeLocal, false, 0, "player_turn"}, Case{GameModeLocal, true, 1, "player_won"},
          Case{GameModeAI, false, 1, "player_turn"}, Case{GameModeAI, true, 0, "won_against"},
          Case{GameModeAI, true, 1, "lost_against"}}) {
        auto game = Game::make(mode);
        auto ruler = std::dynamic_pointer_cast<GameRuler>(game->ruler());
        // The turn is set before the game is marked finished. In these cases the recorded turn
        // marks the winner: turn 0 in an AI game gives won_against, and turn 1 gives lost_against.
        ruler->setPlayerTurn(turn);
        ruler->setGameFinished(finished);
        const auto text = VLGameStateButton::attributedTitleWithGame(*game);
        ASSERT_TRUE(text) << expected;
        // Won and lost texts name the computer, which is player 2. The other texts name the player
        // whose turn it is.
        const auto& named = std::string(expected) == "won_against" || std::string(expected) == "lost_against"
                                ? game->player2()->title()
                                : game->currentPlayer()->title();
        const std::string wanted =
            TextFormat::fill(Localization::sharedInstance().localizedString(expected), {named});
        EXPECT_EQ(text->string(), wanted);
        // The named title must appear in the text, and its first occurrence is coloured with its
        // player's colour: index 0 for player 1, 1 otherwise.
        const auto at = text->string().find(named);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text->attributesAt(at).color, ThemeHandler::sharedInstance()->playerColor(static_cast<unsigned>(
                                                    named == game->player1()->title() ? 0 : 1)));
    }
    auto untitled = Game::make(GameModeLocal);
    // With an empty first-player title, no text is built at all.
    untitled->player1()->setTitle("");
    EXPECT_FALSE(VLGameStateButton::attributedTitleWithGame(*untitled));
}

// Games begun in English, listed after a change to French: every word of the list is French, at once
// and after a new launch.
TEST_F(GamesListTest, TheListSpeaksTheCurrentLanguageNotTheOneAGameBeganIn) {
    // Two finished games: a local one ordered at 100 and a Hard computer game at 200. Game over
    // therefore lists the computer game first.
    addGame(GameModeLocal, true, 0, 100);
    addGame(GameModeAI, true, 0, 200, static_cast<std::uint64_t>(AILevel::Hard));
    launchToHome();
    auto& localization = Localization::sharedInstance();
    // Gathers each game-over row's label text and first player's picture name, two entries per
    // row. It returns an empty list if either row is missing, so a size of four proves both rows
    // exist.
    const auto listed = [&] {
        std::vector<std::string> texts;
        for (kit::IndexPath path : {kit::IndexPath{GamesMenuSectionTypeGameOver, 0},
                                    kit::IndexPath{GamesMenuSectionTypeGameOver, 1}}) {
            auto cell = cellAt(path);
            if (!cell) return std::vector<std::string>{};
            auto& button = *cell->gameButton();
            const auto& text = cell->gameButton()->label()->attributedText();
            // A missing attributed text counts as an empty string, so each pair keeps its place.
            texts.push_back(text ? text->string() : std::string());
            texts.push_back(button.playerImage1()->name());
        }
        return texts;
    };
    // Built on each call, so the key texts are read in whatever language is current at the time.
    const auto french = [&] {
        return std::vector<std::string>{
            TextFormat::fill(localization.localizedString("won_against"), {"ORDINATEUR (Difficile)"}), "J1",
            TextFormat::fill(localization.localizedString("player_won"), {"Joueur 1"}), "J1"};
    };
    ASSERT_EQ(listed().size(), 4u);
    // In English, the first player's picture is named P1.
    EXPECT_EQ(listed()[1], "P1");

    Services::languagesHandler()->setLang(std::string("fr"));
    // Half a second lets the language change reach the rows already on screen.
    advance(0.5);
    EXPECT_EQ(listed(), french()) << "the list follows the change";

    // A relaunch: the old app delegate goes, and a fresh store reads the same Games folder from
    // disk, so the rows come from stored games and not from objects still in memory.
    delegate.reset();
    store = std::make_shared<GameStore>(kit::Paths::data() / "Games");
    Services::replace<GameStore>(store);
    useDevice(kit::DeviceProfile::phone());
    launchToHome();
    EXPECT_EQ(listed(), french()) << "and reads the stored games in it";
    // Clears the chosen language so the next test starts in the default one.
    Services::languagesHandler()->setLang(std::nullopt);
}

TEST_F(GamesListTest, NewGameButtonCentredUntilTheFirstGameThenAtTheBottom) {
    launchToHome();
    const auto& button = *home()->button();
    // The large and medium heights are read from the button class rather than written out, so the
    // checks follow any change to them.
    const double h = VLIconButton::defaultHeight(VLIconButtonSizeLarge);
    EXPECT_EQ(button.size(), VLIconButtonSizeLarge);
    // With no games, the button spans 343 points at x 16 (16 points in from each side of a
    // 375-point width). It is centred between y 52 and the 667 bottom, rounded: a height of 64
    // would give 52 + round(275.5) = 328.
    EXPECT_EQ(button.frame(), (kit::Rect{16, 52 + std::round((667 - 52 - h) * 0.5), 343, h}));
    snapshot("home-empty");
    addGame(GameModeLocal, false, 0, 10);
    // Advancing by zero lets the store change reach the screen but leaves the move animation
    // running.
    advance(0);
    EXPECT_EQ(button.size(), VLIconButtonSizeMedium);
    const double medium = VLIconButton::defaultHeight(VLIconButtonSizeMedium);
    // Once a game exists, the medium button sits 16 points above the bottom edge.
    EXPECT_EQ(button.frame().y(), 667 - medium - 16);
    // The model position has already jumped while the presentation layer is still moving.
    EXPECT_NE(button.layer()->presentation().position.y, button.layer()->position().y) << "moves over 0.25 s";
    // 0.3 s is longer than the 0.25 s move, so both positions agree afterwards.
    advance(0.3);
    EXPECT_EQ(button.layer()->presentation().position.y, button.layer()->position().y);
    const auto container = home()->container()->frame();
    EXPECT_EQ(container.y(), 52);
    // The list fills the space from 52 down to 16 points above the button.
    EXPECT_EQ(container.maxY(), button.frame().y() - 16);
}

TEST_F(GamesListTest, TheListFollowsARemovedGame) {
    fillStore();
    launchToHome();
    ASSERT_EQ(home()->collectionView()->numberOfItemsInSection(GamesMenuSectionTypeGameOver), 2u);
    // Deleting from the store is enough: the list follows without a relaunch.
    store->deleteGame(finishedAI);
    advance(0.1);
    ASSERT_EQ(home()->collectionView()->numberOfItemsInSection(GamesMenuSectionTypeGameOver), 1u);
    // The remaining row now shows the remaining game, not a stale cell.
    EXPECT_EQ(cellAt({GamesMenuSectionTypeGameOver, 0})->game(), finishedLocal);
    store->deleteGame(finishedLocal);
    advance(0.1);
    // Once the section is empty, its header goes too.
    EXPECT_FALSE(home()->dataSource()->hasTitleForSection(GamesMenuSectionTypeGameOver));
    // Only the four Your turn rows are left on screen.
    EXPECT_EQ(home()->collectionView()->visibleCells().size(), 4u);
}

TEST_F(GamesListTest, OnlyTheLastTappedOnlineGameMayOpenAfterItsUpdate) {
    launchToHome();
    auto first = Game::make(GameModeOnline);
    // Distinct identifiers keep the two online games apart in the store and in the update
    // callback.
    first->setIdentifier("match-1");
    auto second = Game::make(GameModeOnline);
    second->setIdentifier("match-2");
    store->addGame(first);
    store->addGame(second);
    advance(0.1);
    // Each update answers later with an error, which only the game still current may show.
    home()->setMatchUpdate(
        [](const std::shared_ptr<Game>& game, GamesMenuViewController::MatchUpdateCompletion done) {
            // The first game answers after 2 s and the second after 1 s, so the earlier tap gets
            // the later answer.
            const double after = game->identifier() == "match-1" ? 2.0 : 1.0;
            kit::dispatchAfter(after, [game, done] { done(game, kit::Error{"test", 1, "no network"}); });
        });
    // The cells are captured once, and cellOf searches only that list.
    auto cells = home()->collectionView()->visibleCells();
    ASSERT_EQ(cells.size(), 2u);
    auto cellOf = [&](const std::shared_ptr<Game>& game) {
        for (const auto& cell : cells)
            if (auto local = std::dynamic_pointer_cast<LocalGameCell>(cell); local && local->game() == game)
                return local;
        return std::shared_ptr<LocalGameCell>();
    };
    // The first tap starts its update and marks the row as loading. The second tap makes the
    // second game the current one.
    tap(*cellOf(first));
    EXPECT_TRUE(cellOf(first)->isLoading());
    tap(*cellOf(second));
    const auto errorPopups = [&] {
        return std::count_if(window()->subviews().begin(), window()->subviews().end(), [](const auto& view) {
            return static_cast<bool>(std::dynamic_pointer_cast<ErrorAlertView>(view));
        });
    };
    // At 1.2 s only the second game's error has arrived, and it shows a popup.
    advance(1.2);
    EXPECT_EQ(errorPopups(), 1) << "the last tapped game's answer";
    // At 2.4 s the first game's error has also arrived, but it is no longer current, so the popup
    // count stays at one.
    advance(1.2);
    EXPECT_EQ(errorPopups(), 1) << "the earlier tap's late answer opens nothing";
    // The stale answer still clears its row's loading state.
    EXPECT_FALSE(cellOf(first)->isLoading());
}

// A device profile and orientation to photograph, with the name used in the snapshot file.
struct Device {
    const char* name;
    kit::DeviceProfile profile;
    kit::Orientation orientation;
};

TEST_F(GamesListTest, PicturesOfTheHomeScreenOnEachDeviceAndTheme) {
    for (const auto& [name, profile, orientation] :
         {Device{"phone", kit::DeviceProfile::phone(), kit::Orientation::Portrait},
          Device{"small-phone", kit::DeviceProfile::smallPhone(), kit::Orientation::Portrait},
          Device{"tablet", kit::DeviceProfile::tablet(), kit::Orientation::Portrait},
          Device{"tablet-landscape", kit::DeviceProfile::tablet(), kit::Orientation::LandscapeLeft}}) {
        for (const bool dark : {false, true}) {
            // The dark run uses the hidden theme.
            ThemeHandler::sharedInstance()->setTheme(dark ? ThemeHandler::kHiddenTheme
                                                    : ThemeHandler::kDefaultTheme);
            const std::string suffix = std::string(name) + (dark ? "-dark" : "");
            store->deleteGame(store->localGames().empty() ? nullptr : store->localGames().front());
            // The store is emptied before each run, so every empty picture truly shows no games
            // and fillStore does not add to the previous run's games.
            while (!store->localGames().empty())
                store->deleteGame(store->localGames().front());
            while (!store->aiGames().empty())
                store->deleteGame(store->aiGames().front());
            // The device is set before launching, so the home screen is laid out for it from the
            // start.
            useDevice(profile, orientation);
            launchToHome();
            snapshot("home-empty-" + suffix);
            fillStore();
            advance(0.5);
            snapshot("home-full-" + suffix);
            const auto& button = *home()->button();
            // The button must stay on screen on every device.
            EXPECT_LE(button.frame().maxY(), window()->bounds().height()) << suffix;
            // The list must keep room for at least one row's height.
            EXPECT_GE(home()->container()->frame().height(), VLGameStateButton::heightForWidth(0)) << suffix;
        }
    }
}

} // namespace
} // namespace velmora::test
