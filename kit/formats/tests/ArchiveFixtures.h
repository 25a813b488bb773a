// A small game-like object graph for archive tests: a game holds a board, players and turns.
#pragma once

#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

// Stores a square grid as its side length plus a flat byte buffer, and decoding refuses any
// archive whose buffer does not hold exactly size × size cells.
struct Board : Archivable {
    // The class name written into archives; archiveClassName returns this same text.
    static constexpr std::string_view kArchiveClassName = "Board";
    int32_t size = 0;
    Data cells;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeInt32("size", size);
        coder.encodeData("cells", cells);
    }
    static std::shared_ptr<Board> initWithCoder(KeyedUnarchiver& coder) {
        auto board = std::make_shared<Board>();
        board->size = coder.decodeInt32("size");
        board->cells = coder.decodeData("cells");
        // The cast to size_t comes before the multiply, so the square is not computed in 32-bit
        // int. A size of 5 needs 25 bytes, and a size of 5 with one byte fails here with the
        // message the bad-archive tests look for.
        if (board->cells.size() != static_cast<size_t>(board->size) * board->size) {
            // Reports the failure through the coder and returns null, so no half-built board
            // escapes.
            coder.failWithError("cells do not fit the board");
            return nullptr;
        }
        return board;
    }
};

struct Player : Archivable {
    static constexpr std::string_view kArchiveClassName = "Player";
    std::string name;
    bool human = false;
    double rating = 0;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeString("name", name);
        coder.encodeBool("human", human);
        coder.encodeDouble("rating", rating);
    }
    // Reads back the keys encodeWithCoder writes. The tests expect keys missing from an archive to
    // read as an empty name, false and zero.
    static std::shared_ptr<Player> initWithCoder(KeyedUnarchiver& coder) {
        auto player = std::make_shared<Player>();
        player->name = coder.decodeString("name");
        player->human = coder.decodeBool("human");
        player->rating = coder.decodeDouble("rating");
        return player;
    }
};

struct Turn : Archivable {
    static constexpr std::string_view kArchiveClassName = "Turn";
    int32_t position = 0;
    int64_t stamp = 0;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeInt32("position", position);
        coder.encodeInt64("stamp", stamp);
    }
    static std::shared_ptr<Turn> initWithCoder(KeyedUnarchiver& coder) {
        auto turn = std::make_shared<Turn>();
        turn->position = coder.decodeInt32("position");
        turn->stamp = coder.decodeInt64("stamp");
        return turn;
    }
};

// The root of the fixture graph. It holds one nested object, two arrays of objects, a string-keyed
// map of players and a free-form Value, so one archive exercises every composite encode and decode
// call.
struct Game : Archivable {
    static constexpr std::string_view kArchiveClassName = "Game";
    std::string identifier;
    Date created;
    std::shared_ptr<Board> board;
    std::vector<std::shared_ptr<Player>> players;
    std::vector<std::shared_ptr<Turn>> turns;
    // In sampleGame these point at the same Player objects as players, so one object is reachable
    // from two slots.
    std::map<std::string, std::shared_ptr<Player>> byColour;
    Value options;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeString("identifier", identifier);
        coder.encodeDate("created", created);
        coder.encodeObject("board", board);
        coder.encodeArray("players", players);
        coder.encodeArray("turns", turns);
        coder.encodeDictionary("byColour", byColour);
        coder.encodeValue("options", options);
    }
    // Each typed decode names the class it expects. The tests expect a slot holding another class,
    // or a Value of the wrong kind, to fail the whole decode.
    static std::shared_ptr<Game> initWithCoder(KeyedUnarchiver& coder) {
        auto game = std::make_shared<Game>();
        game->identifier = coder.decodeString("identifier");
        game->created = coder.decodeDate("created");
        game->board = coder.decodeObject<Board>("board");
        game->players = coder.decodeArray<Player>("players");
        game->turns = coder.decodeArray<Turn>("turns");
        game->byColour = coder.decodeDictionary<Player>("byColour");
        game->options = coder.decodeValue("options");
        return game;
    }
};

// The allow-list the tests hand to unarchive. A class name outside it, such as Rocket, is expected
// to be refused with "not allowed".
inline std::vector<ArchiveClass> gameClasses() {
    return {archiveClass<Game>(), archiveClass<Board>(), archiveClass<Player>(), archiveClass<Turn>()};
}

// Builds a fully populated Game whose values hit edge cases: a 5 × 5 board of 25 cells where only
// cells 0 and 24 are non-zero, a negative rating, negative turn positions and stamps beyond 32
// bits.
inline std::shared_ptr<Game> sampleGame() {
    auto game = std::make_shared<Game>();
    game->identifier = "20240101120000";
    game->created = Date{1704110400.25};
    game->board = std::make_shared<Board>();
    game->board->size = 5;
    game->board->cells.assign(25, 0);
    game->board->cells[0] = 1;
    game->board->cells[24] = 2;
    for (auto [name, human, rating] : {std::tuple{"Ada", true, 1512.5}, std::tuple{"Computer", false, -3.0}}) {
        auto player = std::make_shared<Player>();
        player->name = name;
        player->human = human;
        player->rating = rating;
        game->players.push_back(player);
    }
    for (int i = 0; i < 3; ++i) {
        auto turn = std::make_shared<Turn>();
        // i = 0, 1, 2 gives positions -1, 0, 1.
        turn->position = i - 1; // a negative position must survive
        // For i = 0, 1, 2 this gives -1099511627776, -1099511627775 and -1099511627774, which need
        // 64 bits and must keep their sign.
        turn->stamp = -(int64_t(1) << 40) + i;
        game->turns.push_back(turn);
    }
    // Reuses the two Player objects already in players instead of making new ones.
    game->byColour = {{"red", game->players[0]}, {"blue", game->players[1]}};
    game->options = Value(Dictionary{{"level", Value(2)}, {"sounds", Value(true)}});
    return game;
}

} // namespace kit::testing
