/*
 * Builds a GameboardState from text rows so tests can state a position in a few lines. Each row is
 * scanned left to right, with spaces between squares. A square's leading letter sets the tile
 * state at (x, y), and any letters after it, up to the next space, set that same square's rampart
 * sub-state or its unfortifiable type. The board's side length is taken from the row count, and
 * every row must hold exactly that many squares, so the grid is always square. An unknown letter
 * or a wrong row length throws std::invalid_argument naming the row.
 */
#pragma once

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"

#include <stdexcept>
#include <string>
#include <vector>

// Boards written as rows of squares for the tests. A square is "." (empty), "K"/"k" (king of player
// 1/2) or "A"/"B" (tile of player 1/2), followed by an optional rampart letter u, d, l, r or n (no
// side) and an optional "x" for an unfortifiable square.
namespace velmora::test {

inline GameboardState boardFromRows(const std::vector<std::string>& rows) {
    GameboardState board;
    // The side length comes from the row count and is set before any square is written.
    board.tileNumberBySide = static_cast<std::uint8_t>(rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::size_t x = 0;
        std::size_t i = 0;
        const std::string& row = rows[y];
        while (i < row.size()) {
            if (row[i] == ' ') {
                ++i;
                continue;
            }
            // x counts squares, not characters, so in "Au . B" A lands at x 0, the dot at x 1 and
            // B at x 2.
            const TilePosition p = makeTilePosition(static_cast<int>(x), static_cast<int>(y));
            switch (row[i++]) {
            case '.':
                break;
            case 'K':
                board.setStateAtPosition(TileStateKingPlayer1, p);
                break;
            case 'k':
                board.setStateAtPosition(TileStateKingPlayer2, p);
                break;
            case 'A':
                board.setStateAtPosition(TileStatePlayer1, p);
                break;
            case 'B':
                board.setStateAtPosition(TileStatePlayer2, p);
                break;
            default:
                throw std::invalid_argument("bad square in " + row);
            }
            // Suffix letters are read until the next space, so several can follow one square;
            // "Aux", for example, gives one square a rampart and the unfortifiable type.
            while (i < row.size() && row[i] != ' ') {
                switch (row[i++]) {
                case 'u':
                    board.setSubStateAtPosition(TileSubStateRampartUp, p);
                    break;
                case 'd':
                    board.setSubStateAtPosition(TileSubStateRampartDown, p);
                    break;
                case 'l':
                    board.setSubStateAtPosition(TileSubStateRampartLeft, p);
                    break;
                case 'r':
                    board.setSubStateAtPosition(TileSubStateRampartRight, p);
                    break;
                case 'n':
                    board.setSubStateAtPosition(TileSubStateRampartNoSide, p);
                    break;
                case 'x':
                    board.setTypeAtPosition(TileTypeUnfortifiable, p);
                    break;
                default:
                    throw std::invalid_argument("bad suffix in " + row);
                }
            }
            ++x;
        }
        // The length is checked only after the whole row is scanned, so a row of 4 valid squares
        // on a 5-row board still throws.
        if (x != rows.size()) throw std::invalid_argument("row of the wrong length: " + row);
    }
    return board;
}

} // namespace velmora::test
