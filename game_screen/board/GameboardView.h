#pragma once

#include "core/board/Node.h"
#include "core/board/Play.h"
#include "core/board/TilePosition.h"
#include "game_screen/board/TileView.h"
#include "kit/graphics/Point.h"
#include "kit/views/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class ExtraCounterLayer;
class Gameboard;

/// The board on a game screen: one tile view per square, turned by 180 degrees with the players'
/// colours exchanged for the player who sees it from the other side; the opening wave, the
/// just-played marks and the flying extra-plays counter. Main thread only.
class GameboardView : public kit::View {
public:
    using TileViewColumns = std::vector<std::vector<std::shared_ptr<TileView>>>;

    GameboardView();

    /// Set it before `setupWithGameboard`: the grid is laid out when it is built.
    bool shouldInvertBoard() const { return shouldInvertBoard_; }
    void setShouldInvertBoard(bool invert) { shouldInvertBoard_ = invert; }

    /// Column x holds the views of (x, 0) to (x, n - 1).
    const TileViewColumns& tileViews() const { return tileViews_; }
    void setTileViews(TileViewColumns tileViews) { tileViews_ = std::move(tileViews); }
    std::uint64_t tileNumberBySide() const { return tileNumberBySide_; }
    /// Sizes the view to n squares a side.
    void setTileNumberBySide(std::uint64_t count);

    /// Hears the taps and drags of every tile view, those of a grid built later too.
    void setTileInputDelegate(std::weak_ptr<TileInputDelegate> delegate);

    /// Rebuilds the grid on the board's tiles. A side beyond the board record's five is cut to five.
    void setupWithGameboard(Gameboard& gameboard);
    /// The view of a square; none off the grid.
    std::shared_ptr<TileView> tileViewAtPosition(TilePosition position) const;

    /// Every square blank, ready for the wave.
    void prepareToAnimate();
    /// The opening wave: squares appear from the centre outwards, then owned squares take their
    /// owner's colour in a second wave from the owner's side; the just-played marks come last.
    void animate();
    /// The wave's delay of a square from a point of the board (a twentieth of a second a step).
    static double delayFromPositionToAbstractXAbstractY(TilePosition position, float x, float y);

    void refreshColors();
    /// Where the view of square (0, 0) begins, in the board view's superview.
    double effectiveYPostion() const;

    void resetJustPlayed();
    /// Clears the marks of that turn's plays (on squares its player still holds). Null does nothing.
    void resetJustPlayedWithNode(const Node* node);
    /// Marks that turn's regular plays on squares its player still holds.
    void setJustPlayed(const Node& node);
    /// Marks a regular play's square; a special play or null does nothing.
    void setJustPlayedWithPlay(const Play* play);

    /// Pops a "+count" counter over the square in the player's colour (the other player's on an
    /// inverted board) and flies it to `target` (board view points); answers the flight time. Every
    /// call gets a counter of its own, so an earlier one finishes its flight.
    double showExtraPlaysCountAtPoint(std::uint64_t count, kit::Point target, double showDelay,
                                      double hideDelay, TilePosition position, std::uint64_t playerTurn);
    /// The counter being set up, made on first request over the squares.
    const std::shared_ptr<ExtraCounterLayer>& extraCounterLayer();
    void setExtraCounterLayer(std::shared_ptr<ExtraCounterLayer> layer) {
        extraCounterLayer_ = std::move(layer);
    }

    void disableInteraction() { setUserInteractionEnabled(false); }
    void enableInteraction() { setUserInteractionEnabled(true); }

private:
    void forEachTileView(const std::function<void(TileView&)>& fn) const;
    void setJustPlayedForNode(const Node& node, bool justPlayed, bool specialPlaysToo);

    bool shouldInvertBoard_ = false;
    TileViewColumns tileViews_;
    std::uint64_t tileNumberBySide_ = 0;
    std::shared_ptr<ExtraCounterLayer> extraCounterLayer_;
    std::weak_ptr<TileInputDelegate> tileInputDelegate_;
};

} // namespace velmora
