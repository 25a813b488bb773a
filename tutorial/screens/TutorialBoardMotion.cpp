/*
 * Times the board's collapse and regrowth from the delays GameboardView gives between a square and
 * a point. hideAnimated first drains the players' colours towards their corners, then empties the
 * squares from the outer ones to the centre, and answers the total time. animateFromMiddle waits
 * that total, runs the completion, then prepares the view and animates it after reformDelay.
 */
#include "tutorial/screens/TutorialBoardMotion.h"

#include "core/board/BoardValues.h"
#include "core/board/TilePosition.h"
#include "core/game/Tile.h"
#include "game_screen/board/GameboardView.h"
#include "kit/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora::TutorialBoardMotion {

namespace {

constexpr double reformDelay = 0.25;

double delayFrom(TilePosition position, float x, float y) {
    return GameboardView::delayFromPositionToAbstractXAbstractY(position, x, y);
}

} // namespace

void animateFromMiddle(GameboardView& board, std::function<void()> completion) {
    const double duration = hideAnimated(board);
    std::weak_ptr<kit::View> weak = board.shared_from_this();
    kit::dispatchAfter(duration, [weak, completion = std::move(completion)] {
        // The completion runs before the board check, so the caller's work happens even if the
        // board is gone.
        if (completion) completion();
        auto view = std::static_pointer_cast<GameboardView>(weak.lock());
        if (!view) return;
        view->prepareToAnimate();
        kit::dispatchAfter(reformDelay, [weak] {
            if (auto alive = std::static_pointer_cast<GameboardView>(weak.lock())) alive->animate();
        });
    });
}

double hideAnimated(GameboardView& board) {
    const auto side = static_cast<float>(board.tileNumberBySide());
    // A side of 7 gives a centre of 3, since 3.5 is floored.
    const float centre = std::floor(side / 2);
    // The delay from square (1, 5) to the centre sets the length of the emptying phase and is the
    // base that each square's own delay is subtracted from.
    const double farthest = delayFrom(makeTilePosition(1, 5), centre, centre);
    double maxDelay = 0;
    std::vector<std::vector<double>> colourDelays;
    for (const auto& column : board.tileViews()) {
        colourDelays.emplace_back();
        for (const auto& tileView : column) {
            auto tile = tileView->tile();
            const std::uint8_t state = tile ? tile->state() : std::uint8_t{TileStateEmpty};
            const auto position = tile ? tile->position() : TilePosition{};
            double delay = 0;
            if (state == TileStatePlayer1) delay = delayFrom(position, 1, 5);
            if (state == TileStatePlayer2) delay = delayFrom(position, 5, 1);
            colourDelays.back().push_back(delay);
            maxDelay = std::max(maxDelay, delay);
        }
    }
    // A square starts losing colour at maxDelay minus its own delay, so squares far from their
    // player's corner fade first and the nearest fade last; empty squares wait the full maxDelay.
    for (std::size_t x = 0; x < board.tileViews().size(); ++x)
        for (std::size_t y = 0; y < board.tileViews()[x].size(); ++y)
            board.tileViews()[x][y]->refreshColorWithStateAnimatedDelayWithScale(
                TileStateEmpty, true, maxDelay - colourDelays[x][y], true);
    std::weak_ptr<kit::View> weak = board.shared_from_this();
    // Emptying starts only once the last colour change has begun, so the whole collapse lasts
    // maxDelay plus farthest.
    kit::dispatchAfter(maxDelay, [weak, farthest, centre] {
        auto view = std::static_pointer_cast<GameboardView>(weak.lock());
        if (!view) return;
        for (std::size_t x = 0; x < view->tileViews().size(); ++x)
            for (std::size_t y = 0; y < view->tileViews()[x].size(); ++y)
                view->tileViews()[x][y]->emptyViewAfterDelay(
                    farthest -
                    delayFrom(makeTilePosition(static_cast<int>(x), static_cast<int>(y)), centre, centre));
    });
    return farthest + maxDelay;
}

} // namespace velmora::TutorialBoardMotion
