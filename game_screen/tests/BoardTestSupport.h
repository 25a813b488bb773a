#pragma once

#include "core/store/Game.h"
#include "core/tests/GameTestSupport.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileGestureController.h"
#include "game_screen/board/TileView.h"
#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// A real local game with its ruler and a board view built on it, centred in a headless window.
class BoardViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Services::gameEventHandlerQueue()->reset();
        game = Game::make(GameModeLocal);
    }
    void TearDown() override {
        board.reset();
        game.reset();
        host->runUntilIdle();
        Services::gameEventHandlerQueue()->reset();
        WidgetTest::TearDown();
    }

    /// A new game, as each case of a table needs.
    void restartGame() { game = Game::make(GameModeLocal); }
    /// A point of a square clear of its icons and marks.
    kit::Point plainPointOf(int x, int y) const {
        return centreOf(x, y) + kit::Point{0, -TileView::defaultSize() / 3};
    }

    /// Puts a board drawn as in `boardFromPicture` under the game (when given) and shows it.
    void showBoard(bool invert = false, const std::vector<const char*>& picture = {}) {
        if (!picture.empty()) game->gameboard()->setGameboardStateContainer(boardFromPicture(picture));
        if (board) board->removeFromSuperview();
        board = std::make_shared<GameboardView>();
        board->setShouldInvertBoard(invert);
        board->setTileInputDelegate(gestures);
        board->setupWithGameboard(*game->gameboard());
        const kit::Rect area = window->bounds();
        board->setCenter({std::round(area.size.width / 2), std::round(area.size.height / 2)});
        window->addSubview(board);
        advance(0.5);
    }

    std::shared_ptr<TileView> view(int x, int y) const {
        return board->tileViewAtPosition(makeTilePosition(x, y));
    }
    std::shared_ptr<Tile> tile(int x, int y) const {
        return game->gameboard()->tileAtPosition(makeTilePosition(x, y));
    }
    /// The centre of a square's view in window points.
    kit::Point centreOf(int x, int y) const {
        auto tileView = view(x, y);
        const kit::Rect b = tileView->bounds();
        return tileView->convertPointTo({b.size.width / 2, b.size.height / 2}, nullptr);
    }
    kit::Color pixelAt(kit::Point point) { return host->render()->colorAt(point); }

    void boardSnapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("board-" + name + ".png"));
    }

    std::shared_ptr<Game> game;
    std::shared_ptr<GameboardView> board;
    /// What a game screen puts behind its board: taps and drags become plays.
    std::shared_ptr<TileGestureController> gestures = std::make_shared<TileGestureController>();
};

} // namespace velmora::test
