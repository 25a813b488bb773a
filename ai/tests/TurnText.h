/*
 * Writes plays and turns as short text so tests can compare whole turns as strings, and builds
 * turns from tile and rampart plays. playText gives a letter for the kind, a side letter for
 * ramparts and the position; turnText joins a node's plays in order with single spaces. turnOf,
 * tileAt and rampartAt go the other way, making Nodes the search functions accept.
 */
#pragma once

#include "core/board/BoardValues.h"
#include "core/board/Node.h"

#include <string>
#include <vector>

// Turns written as "R(x,y)" for a tile and "Su(x,y)" (u, d, l, r) for a rampart, plays joined by spaces.
namespace velmora::test {

inline std::string playText(const Play& play) {
    // Any kind other than Regular starts with S, but only PlayKindSpecial gets a side letter.
    std::string text = play.kind == PlayKindRegular ? "R" : "S";
    if (play.kind == PlayKindSpecial) {
        switch (play.subState) {
        case TileSubStateRampartUp:
            text += "u";
            break;
        case TileSubStateRampartDown:
            text += "d";
            break;
        case TileSubStateRampartLeft:
            text += "l";
            break;
        case TileSubStateRampartRight:
            text += "r";
            break;
        default:
            // An unknown sub-state prints as "S?(2,3)", making the mismatch show in a failure
            // message.
            text += "?";
        }
    }
    return text + "(" + std::to_string(play.position.x) + "," + std::to_string(play.position.y) + ")";
}

inline std::string turnText(const Node& node) {
    std::string text;
    // A node with no plays gives an empty string.
    for (unsigned i = 0; i < node.playCount(); ++i) text += (i == 0 ? "" : " ") + playText(node.plays[i]);
    return text;
}

inline Node turnOf(unsigned playerTurn, const std::vector<Play>& plays) {
    Node node;
    node.playerTurn = playerTurn;
    // Plays are appended in order, so turnOf(0, {tileAt(1,1), tileAt(2,2)}) reads "R(1,1) R(2,2)".
    for (const Play& play : plays) node.append(play);
    return node;
}

inline Play tileAt(int x, int y) { return Play{makeTilePosition(x, y), PlayKindRegular, 0}; }
inline Play rampartAt(int x, int y, std::uint8_t subState) {
    return Play{makeTilePosition(x, y), PlayKindSpecial, subState};
}

} // namespace velmora::test
