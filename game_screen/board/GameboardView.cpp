/*
 * Builds and drives the game board's grid of tile views. setupWithGameboard lays out one view per
 * square in columns indexed by board x, mirroring both coordinates on an inverted board, and hands
 * each view the stored input delegate. animate runs the opening wave: each square is timed by its
 * step distance from the centre, and owned squares get a second colour change timed from their
 * owner's origin. The just-played marks are revealed after the last owned square turns. The
 * extra-plays counter layer is made on demand, placed over a square and flown, then dropped so the
 * next call gets a new one. The just-played helpers set flags on the tiles of a turn's plays.
 */
#include "game_screen/board/GameboardView.h"

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/game/Gameboard.h"
#include "core/game/Tile.h"
#include "core/services/Services.h"
#include "game_screen/cards/ExtraCounterLayer.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Transaction.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Steps per second: one grid step of distance is 1/20 = 0.05 s of wave delay.
constexpr double kWaveStepDelay = 20;
/// The point the second wave of each player's squares starts from, as the board has always used it
/// (beside the king's corner, not on it).
constexpr TilePosition kPlayer1WaveOrigin{1, 5};
// Player 2's origin is player 1's with x and y exchanged.
constexpr TilePosition kPlayer2WaveOrigin{5, 1};

bool isKing(std::uint8_t state) {
    return state == TileStateKingPlayer1 || state == TileStateKingPlayer2;
}

} // namespace

GameboardView::GameboardView() = default;

// For example, 5 squares of default size d give bounds of 5d by 5d.
void GameboardView::setTileNumberBySide(std::uint64_t count) {
    tileNumberBySide_ = count;
    const double side = static_cast<double>(count) * TileView::defaultSize();
    setBounds({0, 0, side, side});
}

// Old views leave the superview first; the columns that held them are replaced at the end.
void GameboardView::setupWithGameboard(Gameboard& gameboard) {
    forEachTileView([](TileView& view) { view.removeFromSuperview(); });
    // The side is clamped to GameboardState::maxSide.
    const int n = static_cast<int>(std::min<unsigned>(gameboard.tileNumberBySide(), GameboardState::maxSide));
    setTileNumberBySide(static_cast<std::uint64_t>(n));
    const double size = TileView::defaultSize();
    TileViewColumns columns(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            // Inversion moves only the frame: the view still goes in columns[x] at index y, so
            // tileViewAtPosition keeps taking board coordinates; with n = 5, board square (0, 1)
            // is drawn at (4, 3).
            const int shownX = shouldInvertBoard_ ? n - 1 - x : x;
            const int shownY = shouldInvertBoard_ ? n - 1 - y : y;
            auto view = TileView::initWithFrame({size * shownX, size * shownY, size, size});
            view->setShouldInvertColors(shouldInvertBoard_);
            view->setInputDelegate(tileInputDelegate_);
            view->setTile(gameboard.tileAtPosition(makeTilePosition(x, y)));
            addSubview(view);
            columns[static_cast<std::size_t>(x)].push_back(std::move(view));
        }
    }
    tileViews_ = std::move(columns);
}

// Updates the views already built and keeps the delegate for grids built later.
void GameboardView::setTileInputDelegate(std::weak_ptr<TileInputDelegate> delegate) {
    tileInputDelegate_ = std::move(delegate);
    forEachTileView([this](TileView& view) { view.setInputDelegate(tileInputDelegate_); });
}

std::shared_ptr<TileView> GameboardView::tileViewAtPosition(TilePosition position) const {
    // Negative coordinates are refused before the cast to size_t, where they would wrap to huge
    // indices.
    if (position.x < 0 || position.y < 0) return nullptr;
    const auto x = static_cast<std::size_t>(position.x);
    const auto y = static_cast<std::size_t>(position.y);
    if (x >= tileViews_.size() || y >= tileViews_[x].size()) return nullptr;
    return tileViews_[x][y];
}

// Null entries, possible through setTileViews, are skipped.
void GameboardView::forEachTileView(const std::function<void(TileView&)>& fn) const {
    for (const auto& column : tileViews_)
        for (const auto& view : column)
            if (view) fn(*view);
}

// --- Opening wave ---

double GameboardView::delayFromPositionToAbstractXAbstractY(TilePosition position, float x, float y) {
    // For example, square (1, 5) from centre (2, 2) is 1 + 3 = 4 steps, so 4 / 20 = 0.2 s.
    return (std::abs(position.x - static_cast<double>(x)) + std::abs(position.y - static_cast<double>(y))) /
           kWaveStepDelay;
}

void GameboardView::prepareToAnimate() {
    forEachTileView([](TileView& view) { view.prepareToAnimate(); });
}

void GameboardView::animate() {
    // centre = floor(n / 2): 2 for n = 5 (the middle square), also 2 for n = 4.
    const float centre = std::floor(static_cast<float>(tileNumberBySide_) / 2);
    // The second wave starts after the distance from player 1's origin to the centre, and both
    // players use it; for n = 5 that is 4 steps, 0.2 s, the same as from (5, 1).
    const double ownerWaveStart = delayFromPositionToAbstractXAbstractY(kPlayer1WaveOrigin, centre, centre);
    double lastOwnerDelay = 0;
    forEachTileView([&](TileView& view) {
        auto tile = view.tile();
        if (!tile) return;
        const std::uint8_t state = tile->state();
        const double delay = delayFromPositionToAbstractXAbstractY(tile->position(), centre, centre);
        const bool hasIcon = isKing(state) || tile->type() == TileTypeUnfortifiable;
        // A plain owned square appears empty with the first wave, then turns its owner's colour
        // and shows its rampart at ownerDelay; kings and other states take their final colour in
        // one change.
        if (state == TileStatePlayer1 || state == TileStatePlayer2) {
            const TilePosition origin = state == TileStatePlayer1 ? kPlayer1WaveOrigin : kPlayer2WaveOrigin;
            const double ownerDelay =
                ownerWaveStart + delayFromPositionToAbstractXAbstractY(tile->position(), origin.x, origin.y);
            // The latest owner change sets when the just-played marks appear.
            lastOwnerDelay = std::max(lastOwnerDelay, ownerDelay);
            view.refreshColorWithStatesAnimatedDelaysWithScale({TileStateEmpty, state}, true,
                                                               {delay, ownerDelay}, true);
            view.showRampartAfterDelay(ownerDelay);
        } else {
            view.refreshColorWithStateAnimatedDelayWithScale(state, true, delay, true);
        }
        // Kings and unfortifiable squares show their icon with the first wave.
        if (hasIcon) view.showIconAfterDelay(delay);
    });
    // A weak pointer keeps the pending block from holding the view alive; shared_from_this
    // requires the view to be owned by a shared_ptr.
    std::weak_ptr<GameboardView> weak = std::static_pointer_cast<GameboardView>(shared_from_this());
    // Marks appear 0.1 s after the last owned square turns, or after 0.1 s if none is owned.
    kit::dispatchAfter(lastOwnerDelay + 0.1, [weak] {
        if (auto board = weak.lock())
            board->forEachTileView([](TileView& view) { view.revealJustPlayedMark(); });
    });
}

// --- Extra-plays counter ---

const std::shared_ptr<ExtraCounterLayer>& GameboardView::extraCounterLayer() {
    if (!extraCounterLayer_) {
        extraCounterLayer_ = ExtraCounterLayer::make();
        layer()->addSublayer(extraCounterLayer_);
    }
    return extraCounterLayer_;
}

double GameboardView::showExtraPlaysCountAtPoint(std::uint64_t count, kit::Point target, double showDelay,
                                                 double hideDelay, TilePosition position,
                                                 std::uint64_t playerTurn) {
    auto counter = extraCounterLayer();
    kit::Transaction::withoutActions([&] {
        auto square = tileViewAtPosition(position);
        auto first = tileViewAtPosition({0, 0});
        const double side = first ? first->bounds().size.width : TileView::defaultSize();
        const kit::Rect area = bounds();
        // An off-grid square falls back to the board's centre; the side comes from the view at (0,
        // 0), else the default tile size.
        counter->setPosition(square ? square->center()
                                    : kit::Point{area.size.width / 2, area.size.height / 2});
        counter->setBounds({0, 0, side, side});
    });
    // An inverted board swaps the colour: turn 0 uses colour 1 and any other turn colour 0;
    // otherwise playerTurn passes unchanged.
    const auto colorTurn = static_cast<unsigned>(shouldInvertBoard_ ? (playerTurn == 0 ? 1 : 0) : playerTurn);
    const auto color = ThemeHandler::sharedInstance()->playerColor(colorTurn);
    const double flight =
        counter->showCountToPointWithShowDelayHideDelayColor(count, target, showDelay, hideDelay, color);
    // The next counter gets a layer of its own while this one finishes its flight.
    setExtraCounterLayer(nullptr);
    return flight;
}

// --- Colours and marks ---

void GameboardView::refreshColors() {
    forEachTileView([](TileView& view) { view.refreshColor(); });
}

double GameboardView::effectiveYPostion() const {
    auto first = tileViewAtPosition({0, 0});
    // On an inverted board square (0, 0) is drawn at the far corner, so its own y inside the board
    // is (n - 1) times the tile size.
    return frame().origin.y + (first ? first->frame().origin.y : 0);
}

void GameboardView::resetJustPlayed() {
    forEachTileView([](TileView& view) {
        if (auto tile = view.tile()) tile->setJustPlayed(false);
    });
}

// Clearing also covers special plays, unlike marking.
void GameboardView::resetJustPlayedWithNode(const Node* node) {
    if (node) setJustPlayedForNode(*node, false, true);
}

void GameboardView::setJustPlayed(const Node& node) {
    setJustPlayedForNode(node, true, false);
}

void GameboardView::setJustPlayedForNode(const Node& node, bool justPlayed, bool specialPlaysToo) {
    // Turn 0 maps to player 0 and any other value to player 1; only squares still in that player's
    // own tile state are changed.
    const std::uint8_t playerTile = ownTileForPlayerTurn(node.playerTurn == 0 ? 0 : 1);
    for (unsigned i = 0; i < node.playCount(); ++i) {
        const Play& play = node.plays[i];
        if (!specialPlaysToo && play.kind == PlayKindSpecial) continue;
        auto view = tileViewAtPosition(play.position);
        auto tile = view ? view->tile() : nullptr;
        // A square the opponent has taken since (or a king) keeps no mark of this turn.
        if (tile && tile->state() == playerTile) tile->setJustPlayed(justPlayed);
    }
}

// Marks the square whatever its owner, unlike the node form.
void GameboardView::setJustPlayedWithPlay(const Play* play) {
    if (!play || play->kind != PlayKindRegular) return;
    if (auto view = tileViewAtPosition(play->position))
        if (auto tile = view->tile()) tile->setJustPlayed(true);
}

} // namespace velmora
