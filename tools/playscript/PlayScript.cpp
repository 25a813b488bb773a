/*
 * Parses a JSON play script into a board, a first player and a list of plays, and refuses any
 * malformed part before a game exists. It then builds one local game, wired the way a stored game
 * is, and takes each play in order: it asks the ruler whether the play is allowed, applies it if
 * so, drains the event queue and the run loop so that turn ends and end-of-game steps run, and
 * emits one JSON line of the resulting state. The replay document starts from the initial export
 * and the first board state, and is copied out at the end when asked for. The run loop and the
 * event handler queue are shared across the process; run puts the loop on its virtual clock and
 * resets the queue before any play.
 */
#include "tools/playscript/PlayScript.h"

#include "core/board/BoardValues.h"
#include "core/board/MapReader.h"
#include "core/game/BaseGame.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/game/GameNotifications.h"
#include "core/game/GameRuler.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/replay/ExportingGame.h"
#include "core/replay/GameExport.h"
#include "core/rules/PlayCheck.h"
#include "core/services/Services.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/formats/Json.h"

#include <optional>
#include <vector>

namespace velmora::playscript {

namespace {

// Every script error here shares this domain and code 2, so callers can tell the errors apart only
// by their message.
kit::Error malformed(const std::string& message) { return kit::Error{"velmora.playscript", 2, message}; }

// The parsed script: the board to start from, which player begins (0 or 1, checked in
// parseScript), and the plays in script order.
struct Script {
    std::shared_ptr<GameboardStateContainer> board;
    std::uint64_t firstPlayerTurn = 0;
    std::vector<Play> plays;
};

// Maps the one-letter "side" of a special play to its rampart sub-state; any other text gives
// nullopt, which parsePlay reports as an error.
std::optional<std::uint8_t> rampartForSide(const std::string& side) {
    if (side == "u") return TileSubStateRampartUp;
    if (side == "d") return TileSubStateRampartDown;
    if (side == "l") return TileSubStateRampartLeft;
    if (side == "r") return TileSubStateRampartRight;
    return std::nullopt;
}

// Turns one entry of "plays" into a Play; index only labels the error message. Kind "R" gives a
// regular play and must have no "side"; kind "S" needs a valid side and becomes a special play
// with that rampart. Example: {"x":3,"y":0,"kind":"S","side":"l"} on a 5-square side gives a
// special play at (3,0) with the left rampart.
kit::Expected<Play> parsePlay(const kit::Value& entry, std::size_t index, unsigned side) {
    const std::string where = "play " + std::to_string(index) + ": ";
    if (!entry.isDictionary()) return malformed(where + "not an object");
    const kit::Value& x = entry["x"];
    const kit::Value& y = entry["y"];
    if (!x.isInteger() || !y.isInteger()) return malformed(where + "\"x\" and \"y\" must be integers");
    // Negatives are caught before the upper bound is checked; with a 5-square side, (1, 9) is off
    // the board.
    if (x.asInt(-1) < 0 || y.asInt(-1) < 0 || x.asInt() >= side || y.asInt() >= side)
        return malformed(where + "(" + std::to_string(x.asInt()) + ", " + std::to_string(y.asInt()) +
                         ") is off the board");
    Play play{makeTilePosition(static_cast<int>(x.asInt()), static_cast<int>(y.asInt())), PlayKindRegular,
              TileSubStateNone};
    // The play is first built as a regular play; a special play only changes its kind and
    // sub-state below.
    const std::string kind = entry["kind"].asString();
    if (kind == "R") {
        if (entry.contains("side")) return malformed(where + "a regular play has no \"side\"");
        return play;
    }
    if (kind != "S") return malformed(where + "\"kind\" must be \"R\" or \"S\"");
    const auto rampart = rampartForSide(entry["side"].asString());
    if (!rampart) return malformed(where + "\"side\" must be \"u\", \"d\", \"l\" or \"r\"");
    play.kind = PlayKindSpecial;
    play.subState = *rampart;
    return play;
}

// The whole script is read before any game exists. The board comes from "board" through the
// board-file reader, or otherwise from the start board. "firstPlayerTurn" defaults to 0, and
// "plays" is required even when empty. The first bad play stops parsing, and its error is
// returned.
kit::Expected<Script> parseScript(const kit::Value& root) {
    if (!root.isDictionary()) return malformed("the script is not a JSON object");
    Script script;
    if (root.contains("board")) {
        if (!root["board"].isDictionary()) return malformed("\"board\" is not a board-file object");
        script.board = MapReader::gameboardStateFromDictionary(root["board"]);
        // A board with no squares by side is refused here, because parsePlay bounds every position
        // by that side.
        if (!script.board || script.board->tileNumberBySide() == 0)
            return malformed("\"board\" holds no board (\"board\" or \"tiles\" must list the squares)");
    } else {
        // Without "board", the start board must load; its error message, which names the resource
        // it failed to read, becomes the script error.
        auto startBoard = Gameboard::loadStartBoard();
        if (!startBoard) return malformed(startBoard.error().message);
        script.board = startBoard.value();
    }
    if (root.contains("firstPlayerTurn")) {
        const kit::Value& first = root["firstPlayerTurn"];
        // Only the integers 0 and 1 pass, and asUInt below is read only after this check.
        if (!first.isInteger() || first.asInt(-1) < 0 || first.asInt() > 1)
            return malformed("\"firstPlayerTurn\" must be 0 or 1");
        script.firstPlayerTurn = first.asUInt();
    }
    // A missing "plays" fails here too, so {} is refused.
    if (!root["plays"].isArray()) return malformed("\"plays\" must be an array");
    const auto& plays = root["plays"].asArray();
    for (std::size_t i = 0; i < plays.size(); ++i) {
        // Each play is bounded by this script's board side, not by a fixed size.
        auto play = parsePlay(plays[i], i, script.board->tileNumberBySide());
        if (!play) return play.error();
        script.plays.push_back(play.value());
    }
    return script;
}

// Formats bytes as a JSON array of numbers; for example, the values 3, 0, 2 give "[3,0,2]".
std::string numbers(const std::uint8_t* values, std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text + "]";
}

// Formats two counts, player 1's first, as a JSON pair such as [1,0].
std::string pair(std::uint64_t first, std::uint64_t second) {
    return "[" + std::to_string(first) + "," + std::to_string(second) + "]";
}

/// A local game that keeps its replay document, as a stored game does.
class RecordedGame : public BaseGame, public ExportingGame {
public:
    // Returns the document member itself, so anything exported through this game lands in
    // document, which run later copies out.
    kit::Dictionary& exportDictionary() override { return document; }
    kit::Date createdAt() const override { return created; }

    kit::Dictionary document;
    // The creation time is taken from kit::Clock::wallTime when the game is built.
    kit::Date created{kit::Clock::wallTime()};
};

/// One local game: two players, the grid and the standard ruler, the way a stored game wires them.
struct Session {
    explicit Session(const Script& script) {
        // The first turn goes to the ruler before it meets its game, as in a new stored game: only
        // the player who begins is then handed its plays.
        if (script.firstPlayerTurn != 0) ruler->setFirstPlayerTurn(script.firstPlayerTurn);
        game->setRuler(ruler);
        game->setGameboard(gameboard);
        game->setPlayer1(Player::make(0, 2, 4));
        game->setPlayer2(Player::make(1, 2, 4));
        game->initialize();
        gameboard->setGameboardStateContainer(script.board);
        ruler->setGame(game);
        // The observer records the player turn of whichever player sent the end-of-game
        // notification; winner stays empty until then. It captures this, so the session must stay
        // in place while the observation lives.
        endObservation = kit::NotificationCenter::sharedInstance().addObserver(
            GameNotifications::endOfGame, nullptr, [this](const kit::Notification& notification) {
                for (const auto& player : {game->player1(), game->player2()})
                    if (player.get() == notification.sender) winner = player->playerTurn();
            });
        // The document is seeded with the initial export and the state at index 0, before any
        // play, so entry n of gameboard_states follows the n-th applied play.
        game->document = GameExport::initialExportWithGame(*game);
        GameExport::addStateAtIndex(*game, 0);
        // Any delayed steps from setup run now, so the first play starts from a settled game.
        settle();
    }

    // Pending animations end at once, and every delayed step (turn end, end of game) runs.
    static void settle() {
        auto& loop = kit::RunLoop::sharedInstance();
        // Emptying the queue can post run-loop work, and running the loop can queue new events, so
        // both repeat until the queue stays empty.
        do {
            Services::gameEventHandlerQueue()->emptyQueue();
            loop.runUntilIdle();
        } while (!Services::gameEventHandlerQueue()->isQueueEmpty());
    }

    // Returns 0 when the ruler allows the play, and otherwise the ruler's refusal code. For a
    // special play, an answer that isOwnTileAnswer accepts also counts as allowed.
    unsigned refusal(const Play& play) const {
        if (play.kind == PlayKindRegular) return ruler->canRegularPlayAtPosition(play.position);
        const unsigned check = ruler->canSpecialPlayAtPosition(play.position);
        return isOwnTileAnswer(check) ? 0u : check;
    }

    // Builds the line from the live state after the play and settle: whose turn it is, each
    // player's plays left and temporary extra plays, every square's state and sub-state, whether
    // the game is finished, and the winner or null. After (1,4) on the start board, for example,
    // playsLeft reads [1,0].
    std::string line(std::size_t index, bool applied, unsigned code) const {
        const GameboardState& board = *gameboard->gameboardState();
        const Player& p1 = *game->player1();
        const Player& p2 = *game->player2();
        return "{\"index\":" + std::to_string(index) + ",\"applied\":" + (applied ? "true" : "false") +
               ",\"code\":" + std::to_string(code) + ",\"playerTurn\":" + std::to_string(ruler->playerTurn()) +
               ",\"playsLeft\":" + pair(p1.playsLeft(), p2.playsLeft()) +
               ",\"temporaryExtraPlays\":" + pair(p1.temporaryExtraPlays(), p2.temporaryExtraPlays()) +
               ",\"states\":" + numbers(board.states, GameboardState::squareCount) +
               ",\"subStates\":" + numbers(board.subStates, GameboardState::squareCount) +
               ",\"finished\":" + (ruler->isGameFinished() ? "true" : "false") +
               ",\"winner\":" + (winner ? std::to_string(*winner) : "null") + "}";
    }

    std::shared_ptr<RecordedGame> game = std::make_shared<RecordedGame>();
    std::shared_ptr<GameRuler> ruler = GameRuler::makeAutoSaving();
    std::shared_ptr<Gameboard> gameboard = std::make_shared<Gameboard>();
    // Set only by the end-of-game observer.
    std::optional<std::uint64_t> winner;
    kit::Observation endObservation;
};

} // namespace

// Parses first, so a malformed script emits nothing and touches no shared state. Only then is the
// process-wide run loop put on its virtual clock and the shared event queue reset, so that no
// earlier events remain.
kit::Expected<void> run(const kit::Value& root, const std::function<void(const std::string&)>& emit,
                        kit::Dictionary* replayDocument) {
    auto script = parseScript(root);
    if (!script) return script.error();
    kit::RunLoop::sharedInstance().useVirtualClock();
    Services::gameEventHandlerQueue()->reset();
    Session session(script.value());
    for (std::size_t i = 0; i < script.value().plays.size(); ++i) {
        const Play& play = script.value().plays[i];
        // A refused play is not applied; its code is emitted as it is, and the game goes on with
        // the next play.
        unsigned code = session.refusal(play);
        bool applied = false;
        if (code == 0) {
            // If the ruler allowed the play but applyPlay still fails, the line reports the
            // no-plays-left code for the play's kind.
            applied = session.ruler->applyPlay(play);
            if (!applied) code = play.kind == PlayKindRegular ? unsigned{RegularPlayCheckNoPlaysLeft}
                                                              : unsigned{SpecialPlayCheckNoPlaysLeft};
        }
        // The game settles even after a refusal, so each line shows the state after any turn end.
        Session::settle();
        emit(session.line(i, applied, code));
    }
    // The document is copied out only after the last play has settled.
    if (replayDocument) *replayDocument = session.game->document;
    return {};
}

// Text that is not JSON is refused with the parser's message after "not JSON: "; otherwise this
// behaves exactly like run.
kit::Expected<void> runText(std::string_view text, const std::function<void(const std::string&)>& emit,
                            kit::Dictionary* replayDocument) {
    auto root = kit::Json::parse(text);
    if (!root) return malformed("not JSON: " + root.error().message);
    return run(root.value(), emit, replayDocument);
}

} // namespace velmora::playscript
