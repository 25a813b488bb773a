/*
 * Draws the small board thumbnail: a neutral rounded backdrop first, then one path for each owned
 * square, filled in its owner's colour. Empty squares are skipped, so the backdrop shows through
 * them. Each square's path comes from the corner-rounding function, which looks at the board's
 * edges and at empty neighbours. Empty areas therefore get softened inner corners, while owned
 * squares packed together meet with square corners. The board's side is clamped in one helper that
 * both functions call, so they agree on where the edges are.
 */
#include "game_screen/thumbnails/GameStateImage.h"

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/GameboardStateContainer.h"
#include "core/services/Services.h"
#include "kit/graphics/Context.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::GameStateImage {

namespace {

int shownSide(const GameboardStateContainer& board) {
    // A side of zero or a damaged larger value would break the tile-size division and the edge
    // tests, so it is kept between 1 and maxSide.
    return std::clamp(static_cast<int>(board.tileNumberBySide()), 1, GameboardState::maxSide);
}

/// Empty and on the board: a neighbour that lets the corner between them round.
bool isEmptySquare(const GameboardStateContainer& board, int n, int x, int y) {
    // Squares off the board never count as empty, so a corner facing the board's edge stays square
    // unless it is a board corner.
    if (x < 0 || y < 0 || x >= n || y >= n) return false;
    return board.stateAtPosition(makeTilePosition(x, y)) == TileStateEmpty;
}

} // namespace

kit::Path pathAtPositionWithGameboardStateTileSize(TilePosition position,
                                                   const GameboardStateContainer& board, double tileSize) {
    const int n = shownSide(board);
    const int x = position.x;
    const int y = position.y;
    const kit::Rect square{x * tileSize, y * tileSize, tileSize, tileSize};
    // All four flags hold at once only when n is 1, and then only the top-left corner is rounded.
    const bool left = x == 0, right = x == n - 1, top = y == 0, bottom = y == n - 1;
    kit::CornerRadii radii;
    // A board-corner square rounds only its outer corner, with the big radius, matching the
    // backdrop; its other three corners stay square whatever its neighbours hold.
    if ((left || right) && (top || bottom)) {
        double& corner =
            top ? (left ? radii.topLeft : radii.topRight) : (left ? radii.bottomLeft : radii.bottomRight);
        corner = bigCornerRadius();
        return kit::Path::roundedRect(square, radii);
    }
    // A corner rounds with the small radius only when both squares sharing its edges are empty;
    // e.g. the top-left corner of (1, 1) looks at (0, 1) and (1, 0).
    auto rounded = [&](int dx, int dy) {
        return isEmptySquare(board, n, x + dx, y) && isEmptySquare(board, n, x, y + dy) ? smallCornerRadius()
                                                                                        : 0.0;
    };
    radii.topLeft = rounded(-1, -1);
    radii.topRight = rounded(1, -1);
    radii.bottomRight = rounded(1, 1);
    radii.bottomLeft = rounded(-1, 1);
    return kit::Path::roundedRect(square, radii);
}

kit::ImagePtr imageWithGameboardStateSideInvert(const GameboardStateContainer& board, double side,
                                                bool invert) {
    const int n = shownSide(board);
    // Rounding to whole points keeps squares on pixel edges: a side of 100 over 3 squares gives
    // 33.3, rounded to 33, so the picture is 99 points wide; a tiny side still gets squares of one
    // point.
    const double tileSize = std::max(1.0f, std::round(static_cast<float>(side) / static_cast<float>(n)));
    const double size = n * tileSize;
    auto style = StyleSheet::sharedInstance();
    const auto neutral = style->gameCellBackgroundColor().value_or(kit::Color::clear());
    auto player1 = style->player1Color().value_or(kit::Color::black());
    auto player2 = style->player2Color().value_or(kit::Color::black());
    // Inverting swaps the colours and turns the drawing half a turn; translating by the full size
    // first keeps the rotated board inside the image.
    if (invert) std::swap(player1, player2);
    return kit::Image::render({size, size}, ScreenTraits::scale(), [&](kit::Context& context) {
        if (invert) {
            context.translate(size, size);
            context.rotate(std::numbers::pi);
        }
        context.setFillColor(neutral);
        context.fillRoundedRect({0, 0, size, size}, kit::CornerRadii::all(bigCornerRadius()));
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                const TilePosition position = makeTilePosition(x, y);
                const std::uint8_t state = board.stateAtPosition(position);
                // Kings are drawn exactly like ordinary squares of the same player.
                if (state == TileStateKingPlayer1 || state == TileStatePlayer1) {
                    context.setFillColor(player1);
                } else if (state == TileStateKingPlayer2 || state == TileStatePlayer2) {
                    context.setFillColor(player2);
                } else {
                    continue;
                }
                context.fillPath(pathAtPositionWithGameboardStateTileSize(position, board, tileSize));
            }
        }
    });
}

} // namespace velmora::GameStateImage
