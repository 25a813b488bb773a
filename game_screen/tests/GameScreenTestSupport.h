/*
 * Provides the shared fixture for the game screen tests. SetUp builds on the stack fixture,
 * installs the computer player, seeds the shared random source with 7 and routes analytics through
 * a recorder before showing home. Tests then open a game screen through open or openGame, which
 * push it animated and run the clock until its entrance is over. They act on the board through
 * tapSquare, dragSquare or playMove, which turn a square's centre into window coordinates for the
 * host's taps and drags. TearDown closes the screens before it removes the analytics service.
 */
#pragma once

#include "ai/player/AIPlayer.h"
#include "core/game/GameRuler.h"
#include "core/services/Analytics.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/GameViewController.h"
#include "game_screen/tests/LocalGameMoves.h"
#include "kit/foundation/Random.h"
#include "kit/telemetry/GameAnalyticsClient.h"
#include "kit/telemetry/UsageAnalyticsClient.h"
#include "ui/tests/StackScreenTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// Keeps the analytics design events ("id=value").
struct DesignEventRecorder : kit::GameAnalyticsClient {
    void addDesignEvent(const std::string& id, const std::optional<double>& value) override {
        // Each event is kept as "id=value", with the value cut to a whole number, or as "id=-"
        // when there is none; an "end_game:local" event with 2.0 becomes "end_game:local=2", the
        // exact string the tests compare against.
        events.push_back(id + "=" +
                         (value ? std::to_string(static_cast<long long>(*value)) : std::string("-")));
    }
    std::vector<std::string> events;
};

/// A headless window with a home screen at the root of a stack, a seeded computer and recorded
/// analytics; pictures go to "game-<name>.png".
class GameScreenTest : public StackScreenTest {
protected:
    void SetUp() override {
        StackScreenTest::SetUp();
        AIPlayer::install();
        // Seeding before any screen opens makes draws from the shared random source repeat from
        // run to run.
        kit::Random::sharedInstance().seed(7);
        // The recorder and the usage client go into a fresh Analytics, which then replaces the
        // service so the screens report to this test's recorder.
        analytics = std::make_shared<Analytics>(designEvents, usage);
        analytics->setup();
        Services::replace<Analytics>(analytics);
        // Home sits at the stack root before a test pushes a game, so popping a game returns to
        // it.
        showHome();
    }
    void TearDown() override {
        // Screens close while the recorded Analytics is still registered; only then is the service
        // cleared, so no later test finds it.
        closeScreens();
        Services::replace<Analytics>(nullptr);
        WidgetTest::TearDown();
    }

    static GameEventHandlerQueue& queue() { return *Services::gameEventHandlerQueue(); }
    // The cast is unchecked, so the game's ruler must really be a GameRuler.
    static GameRuler& rulerOf(const Game& game) { return static_cast<GameRuler&>(*game.ruler()); }

    /// Pushes the screen as the home screen does and lets its entrance end.
    void open(const std::shared_ptr<GameViewController>& screen) {
        stack->pushViewController(screen, true);
        // 1.5 s of clock lets the animated push and the board's entrance end before the test acts.
        advance(1.5);
    }
    std::shared_ptr<GameViewController> openGame(GameMode mode, std::uint64_t level = 0) {
        auto screen =
            GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(mode, false, level, 0.4);
        open(screen);
        return screen;
    }

    kit::Point centreOfSquare(const GameViewController& screen, int x, int y) const {
        auto view = screen.gameboardView()->tileViewAtPosition(makeTilePosition(x, y));
        const kit::Rect b = view->bounds();
        // Converting to nullptr gives window coordinates, which is what host->tap and host->drag
        // take.
        return view->convertPointTo({b.size.width / 2, b.size.height / 2}, nullptr);
    }
    /// A point of the square clear of its marks.
    kit::Point plainPointOfSquare(const GameViewController& screen, int x, int y) const {
        // Moves up by a third of the tile's default size so the tap lands off the square's marks;
        // a size of 30 would put it 10 points above the centre.
        return centreOfSquare(screen, x, y) + kit::Point{0, -TileView::defaultSize() / 3};
    }
    void tapSquare(const GameViewController& screen, int x, int y) {
        host->tap(plainPointOfSquare(screen, x, y));
    }
    void dragSquare(const GameViewController& screen, int x, int y, kit::Point offset) {
        const kit::Point from = centreOfSquare(screen, x, y);
        // A drag starts from the square's exact centre, not from the plain point a tap uses.
        host->drag(from, from + offset);
    }
    void playMove(const GameViewController& screen, const Move& move) {
        // A move with a zero drag offset is a tap; any nonzero offset drags from the centre by
        // that much, as the rampart move in localGame does with {-40, 0}.
        if (move.drag.x != 0 || move.drag.y != 0)
            dragSquare(screen, move.x, move.y, move.drag);
        else
            tapSquare(screen, move.x, move.y);
    }

    std::shared_ptr<GameOverViewController> gameOverOnTop() const {
        return std::dynamic_pointer_cast<GameOverViewController>(stack->topViewController());
    }
    std::size_t gameOverScreensInStack() const {
        // Every game-over screen in the stack is counted, not only the top one, so a second push
        // of that screen shows up as a count of 2.
        std::size_t count = 0;
        for (const auto& screen : stack->viewControllers())
            if (std::dynamic_pointer_cast<GameOverViewController>(screen)) ++count;
        return count;
    }

    void gameSnapshot(const std::string& name) { writeSnapshot("game", name); }

    DesignEventRecorder designEvents;
    kit::UsageAnalyticsClient usage;
    std::shared_ptr<Analytics> analytics;
};

} // namespace velmora::test
