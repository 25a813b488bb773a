/*
 * Builds, wires, saves and restores a stored game. make picks players for the mode, then setup
 * resets them, starts a replay document, wires the parts through initialize and records the start
 * position. initWithCoder instead rebuilds the parts from an archive, checks them and then wires
 * them the same way. The computer player comes from a factory and from archive classes kept in a
 * process-wide record that a higher layer fills in, so the core names no computer player type. The
 * export identifier and the opened date are filled on first read and then kept.
 */
#include "core/store/Game.h"

#include "core/game/GameArchiveClasses.h"
#include "core/game/GameRuler.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/replay/GameExport.h"
#include "core/rules/BoardConsistency.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>
#include <typeinfo>

namespace velmora {

namespace {

// Installed once at start-up by the computer player's layer, which sits above the game core.
struct ComputerPlayerSupport {
    Game::ComputerPlayerFactory factory;
    std::vector<kit::ArchiveClass> archiveClasses;
};

ComputerPlayerSupport& computerPlayerSupport() {
    // A function-local static made on first use, so the factory and classes can be installed
    // before any game exists.
    static ComputerPlayerSupport support;
    return support;
}

kit::Date now() { return kit::Date{kit::Clock::wallTime()}; }

// Accepts every value from 0 up to GameModeAI's; any other stored value is rejected.
bool isKnownMode(std::int64_t mode) { return mode >= 0 && mode <= static_cast<std::int64_t>(GameModeAI); }

} // namespace

void Game::setComputerPlayerFactory(ComputerPlayerFactory factory) {
    computerPlayerSupport().factory = std::move(factory);
}

void Game::addArchiveClasses(const std::vector<kit::ArchiveClass>& classes) {
    auto& known = computerPlayerSupport().archiveClasses;
    for (const auto& added : classes) {
        // Classes are matched by name; a name already present keeps its first entry, so repeated
        // installs add nothing.
        const bool present = std::any_of(known.begin(), known.end(),
                                         [&](const kit::ArchiveClass& c) { return c.name == added.name; });
        if (!present) known.push_back(added);
    }
}

std::vector<kit::ArchiveClass> Game::archiveClasses() {
    auto classes = gameCoreArchiveClasses();
    classes.push_back(kit::archiveClass<Game>());
    // Core classes come first, then the game itself, then whatever the computer player's layer
    // added.
    for (const auto& extra : computerPlayerSupport().archiveClasses) classes.push_back(extra);
    return classes;
}

std::shared_ptr<Game> Game::make(GameMode mode, bool aiFirst, std::uint64_t aiLevel, double aiDelayBetweenMoves) {
    // Made through make_shared first, because setPlayer1/2 and initialize take shared and weak
    // pointers to the game.
    auto game = std::make_shared<Game>();
    game->setOptions(mode, aiFirst, aiLevel, aiDelayBetweenMoves);
    game->createdAt_ = now();
    game->setGameboard(Gameboard::make());
    auto ruler = GameRuler::makeAutoSaving();
    game->setRuler(ruler);
    if (mode == GameModeAI) {
        // With aiFirst the computer, seated as turn 1, moves first.
        if (aiFirst) ruler->setFirstPlayerTurn(1);
        game->setPlayer1(Player::make(0, ruler->standardPlayCountByTurn(), ruler->maxPlayCountByTurn()));
        const auto& factory = computerPlayerSupport().factory;
        // Without a factory the game still starts, with a human second player, and the problem is
        // only logged.
        if (!factory) kit::logError("Game: no computer player is installed; player 2 is a person");
        game->setPlayer2(factory ? factory(1, aiLevel, ruler->standardPlayCountByTurn(), ruler->maxPlayCountByTurn())
                                 : Player::make(1, ruler->standardPlayCountByTurn(), ruler->maxPlayCountByTurn()));
    } else if (mode == GameModeLocal) {
        game->setPlayer1(Player::make(0, ruler->standardPlayCountByTurn(), ruler->maxPlayCountByTurn()));
        game->setPlayer2(Player::make(1, ruler->standardPlayCountByTurn(), ruler->maxPlayCountByTurn()));
    }
    // Any other mode sets no players here; they come from its match.
    game->setup();
    return game;
}

Game::~Game() = default;

void Game::setOptions(GameMode mode, bool aiFirst, std::uint64_t aiLevel, double aiDelayBetweenMoves) {
    mode_ = mode;
    aiFirst_ = aiFirst;
    aiLevel_ = aiLevel;
    aiDelayBetweenMoves_ = aiDelayBetweenMoves;
}

void Game::setup() {
    for (const auto& player : {player1(), player2()})
        if (player) player->reset();
    // Players are reset first so the index-0 state recorded after initialize starts from them; any
    // earlier document is replaced.
    exportDictionary_ = GameExport::initialExportWithGame(*this);
    initialize();
    GameExport::addStateAtIndex(*this, 0);
}

void Game::initialize() {
    BaseGame::initialize();
    setActive(false);
    // The ruler gets a weak pointer, so it holds no ownership of the game.
    if (auto gameRuler = ruler()) gameRuler->setGame(weak_from_this());
}

std::shared_ptr<Game> Game::self() { return std::static_pointer_cast<Game>(shared_from_this()); }

const std::string& Game::exportIdentifier() const {
    // Made on first call and cached in a mutable field, so a const read can fill it.
    if (exportIdentifier_.empty()) exportIdentifier_ = GameExport::exportIDFromGame(*this);
    return exportIdentifier_;
}

kit::Date Game::openedAt() const {
    // A new game has never been opened: its first reader (the games list, a save) stamps it, so it
    // does not sort as the oldest game.
    if (openedAt_.secondsSince1970 == 0) openedAt_ = now();
    return openedAt_;
}

void Game::setActive(bool active) {
    active_ = active;
    // Posted on every call, even when the value did not change.
    kit::NotificationCenter::sharedInstance().post(kActivenessChanged, static_cast<const BaseGame*>(this));
}

void Game::setPlayer1(std::shared_ptr<Player> player) {
    BaseGame::setPlayer1(player);
    if (player) player->setModelDelegate(self());
}

void Game::setPlayer2(std::shared_ptr<Player> player) {
    BaseGame::setPlayer2(player);
    if (player) player->setModelDelegate(self());
}

std::shared_ptr<Player> Game::otherPlayerOf(const Player& player) const {
    // Any player that is not player 1 gets player 1 back, whether or not it is player 2.
    return player1().get() == &player ? player2() : player1();
}

std::uint64_t Game::otherTotalPlays(const Player& player) const {
    auto other = otherPlayerOf(player);
    return other ? other->totalPlays() : 0;
}

Node Game::otherLastNode(const Player& player) const {
    auto other = otherPlayerOf(player);
    // A default Node stands in when there is no other player or that player has not played.
    return other && other->lastNode() ? other->lastNode()->node() : Node{};
}

bool Game::isEqual(const Game& other) const {
    if (this == &other) return true;
    // typeid compares the dynamic types, so a subclass game and a plain game with the same
    // identifier differ; two empty identifiers never match.
    return typeid(*this) == typeid(other) && !identifier_.empty() && identifier_ == other.identifier_;
}

void Game::restartGame(const RestartCallback& callback) const {
    if (!callback) return;
    // The new game keeps only the mode and the computer options; it gets no identifier, and the
    // error is always empty.
    callback(make(mode_, aiFirst_, aiLevel_, aiDelayBetweenMoves_), std::nullopt);
}

void Game::dropReplayDocument() {
    exportDictionary_ = {};
    // Marking it as not read in full tells callers to reload the game before playing, showing or
    // saving it.
    readInFull_ = false;
}

void Game::encodeWithCoder(kit::KeyedArchiver& coder) const {
    encodeSummaryWithCoder(coder);
    coder.encodeValue("export", kit::Value(exportDictionary_));
}

void Game::encodeSummaryWithCoder(kit::KeyedArchiver& coder) const {
    coder.encodeInt64("mode", static_cast<std::int64_t>(mode_));
    coder.encodeString("identifier", identifier_);
    // Calling the getters instead of reading the fields means that saving fills in, and keeps, a
    // missing export identifier or opened date.
    coder.encodeString("exportIdentifier", exportIdentifier());
    coder.encodeBool("uploaded", uploaded_);
    coder.encodeDate("createdAt", createdAt_);
    coder.encodeDate("openedAt", openedAt());
    coder.encodeDate("lastPlayDate", lastPlayDate_);
    coder.encodeObject("player1", player1());
    coder.encodeObject("player2", player2());
    if (gameboard()) coder.encodeObject("gameboardState", gameboard()->gameboardStateOfPlaysMade());
    // dynamic_pointer_cast gives null when the ruler is not a GameRuler.
    coder.encodeObject("ruler", std::dynamic_pointer_cast<GameRuler>(ruler()));
    coder.encodeBool("aiFirst", aiFirst_);
    coder.encodeInt64("aiLevel", static_cast<std::int64_t>(aiLevel_));
    coder.encodeDouble("aiDelayBetweenMoves", aiDelayBetweenMoves_);
}

std::shared_ptr<Game> Game::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto game = std::make_shared<Game>();
    const std::int64_t mode = coder.decodeInt64("mode");
    if (!isKnownMode(mode)) coder.failWithError("a stored game of an unknown mode");
    // An unknown mode is recorded as a failure but replaced with local, so the remaining keys are
    // still read and checked; the result is then discarded.
    game->mode_ = isKnownMode(mode) ? static_cast<GameMode>(mode) : GameModeLocal;
    game->identifier_ = coder.decodeString("identifier");
    game->exportIdentifier_ = coder.decodeString("exportIdentifier");
    game->uploaded_ = coder.decodeBool("uploaded");
    // Games saved before identifiers took their one form get a new one (and their replay is sent
    // again under it): no store takes the old form, so nothing was kept under it.
    if (!game->exportIdentifier_.empty() && !GameExport::isExportID(game->exportIdentifier_)) {
        kit::logWarning("A saved game's replay identifier was of an old form; it gets a new one");
        game->exportIdentifier_.clear();
        game->uploaded_ = false;
    }
    game->createdAt_ = coder.decodeDate("createdAt");
    game->openedAt_ = coder.decodeDate("openedAt");
    game->lastPlayDate_ = coder.decodeDate("lastPlayDate");
    auto player1 = coder.decodeObject<Player>("player1");
    auto player2 = coder.decodeObject<Player>("player2");
    auto container = coder.decodeObject<GameboardStateContainer>("gameboardState");
    auto ruler = coder.decodeObject<GameRuler>("ruler");
    game->aiFirst_ = coder.decodeBool("aiFirst");
    const std::int64_t level = coder.decodeInt64("aiLevel");
    if (level < 0 || level > 2) coder.failWithError("a computer level other than 0, 1 or 2");
    // The negative case is mapped to 0 before the unsigned cast; any level that failed the check
    // returns null below.
    game->aiLevel_ = static_cast<std::uint64_t>(level < 0 ? 0 : level);
    game->aiDelayBetweenMoves_ = coder.decodeDouble("aiDelayBetweenMoves");
    kit::Value document = coder.decodeValue("export");
    if (!document.isNull() && !document.isDictionary()) coder.failWithError("a replay document that is not a dictionary");
    if (auto* entries = document.mutableDictionary()) game->exportDictionary_ = std::move(*entries);
    if (!container || !ruler) coder.failWithError("a stored game without its board or ruler");
    if (container && ruler) {
        // The board is checked before any of it is installed, with the ruler saying whether the
        // game is finished.
        const auto fault = BoardConsistency::faultInStoredBoard(*container->gameboardState(), ruler->isGameFinished());
        if (!fault.empty()) coder.failWithError("a board that breaks the board rules: " + fault);
    }
    if (game->mode_ != GameModeOnline && (!player1 || !player2)) coder.failWithError("a stored game without its players");
    if (player1 && player2 && (player1->playerTurn() != 0 || player2->playerTurn() != 1))
        coder.failWithError("stored players in the wrong seats");
    // Every check above only records a failure, so this one null return covers them all.
    if (coder.failed()) return nullptr;

    // A file without an opened date gets now, as openedAt() would give.
    if (game->openedAt_.secondsSince1970 == 0) game->openedAt_ = now();
    // Players are set only now that the game is shared-owned, because setPlayer1/2 pass the game
    // as their delegate.
    game->setPlayer1(std::move(player1));
    game->setPlayer2(std::move(player2));
    game->setGameboard(Gameboard::makeWithGameboard(std::move(container)));
    game->setRuler(std::move(ruler));
    game->initialize();
    // Counts are the board's: a file saved with counts gone wrong loads with the right ones.
    for (const auto& player : {game->player1(), game->player2()})
        if (player) player->countPiecesOnBoard(*game->gameboard()->gameboardStateContainer()->gameboardState());
    return game;
}

} // namespace velmora
