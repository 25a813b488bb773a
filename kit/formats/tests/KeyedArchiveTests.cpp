/*
 * Exercises the keyed archiver and unarchiver with the game fixtures. The tests cover a full round
 * trip, defaults for missing keys and null slots, a table of hand-built bad archives, a root of
 * the wrong class, the depth, count and byte limits, and a fuzz run over damaged bytes. archiveOf
 * and object build archives by hand as a binary property-list dictionary with $archiver, $version,
 * $top and a $class entry for each object. Every decode passes gameClasses() or a one-class list
 * as the allow-list.
 */
#include "ArchiveFixtures.h"
#include "kit/formats/PropertyList.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace kit::testing;

TEST(KeyedArchive, RoundTripsAGameWithNestedObjects) {
    auto original = sampleGame();
    Data bytes = archivedData(*original);
    auto decoded = unarchive<Game>(bytes, gameClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const Game& game = **decoded;
    EXPECT_EQ(game.identifier, original->identifier);
    EXPECT_EQ(game.created, original->created);
    ASSERT_TRUE(game.board);
    EXPECT_EQ(game.board->size, 5);
    EXPECT_EQ(game.board->cells, original->board->cells);
    ASSERT_EQ(game.players.size(), 2u);
    EXPECT_EQ(game.players[0]->name, "Ada");
    EXPECT_TRUE(game.players[0]->human);
    EXPECT_DOUBLE_EQ(game.players[1]->rating, -3.0);
    ASSERT_EQ(game.turns.size(), 3u);
    EXPECT_EQ(game.turns[0]->position, -1);
    EXPECT_EQ(game.turns[2]->stamp, -(int64_t(1) << 40) + 2);
    ASSERT_EQ(game.byColour.size(), 2u);
    EXPECT_EQ(game.byColour.at("blue")->name, "Computer");
    EXPECT_EQ(game.options, original->options);
}

} // namespace
} // namespace kit

namespace kit {
namespace {

using namespace kit::testing;

// Wraps top in the outer archive dictionary. version defaults to 1, and the newer-version case
// passes 2.
Data archiveOf(Value top, int version = 1) {
    return PropertyList::writeBinary(Value(Dictionary{
        {"$archiver", Value("kit.KeyedArchive")}, {"$version", Value(version)}, {"$top", std::move(top)}}));
}

// Sets $class on the field dictionary, replacing any $class already present.
Value object(const char* className, Dictionary fields = {}) {
    fields["$class"] = Value(className);
    return Value(std::move(fields));
}

TEST(KeyedArchive, MissingKeysReadAsZeroAndNullsSurvive) {
    auto game = std::make_shared<Game>();
    // The null entry must come back as null in the same position, not be dropped.
    game->players = {nullptr, std::make_shared<Player>()};
    auto decoded = unarchive<Game>(archivedData(*game), gameClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ((*decoded)->identifier, "");
    EXPECT_EQ((*decoded)->board, nullptr);
    EXPECT_TRUE((*decoded)->turns.empty());
    ASSERT_EQ((*decoded)->players.size(), 2u);
    EXPECT_EQ((*decoded)->players[0], nullptr);
    EXPECT_EQ((*decoded)->players[1]->name, "");
    EXPECT_TRUE((*decoded)->options.isNull());

    // An object holding only $class, so every field is absent and must decode as its zero value.
    auto sparse = unarchive<Player>(archiveOf(object("Player")), gameClasses());
    ASSERT_TRUE(sparse.ok());
    EXPECT_FALSE((*sparse)->human);
    EXPECT_EQ((*sparse)->rating, 0);
}

TEST(KeyedArchive, BadArchivesAreErrors) {
    // A Board with size 1 and one cell passes Board's own size check, so a case that nests it
    // fails for its own reason.
    Value goodBoard = object("Board", {{"size", Value(1)}, {"cells", Value(Data{0})}});
    struct Case {
        const char* name;
        Data bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"class not allowed", archiveOf(object("Rocket")), "not allowed"},
        {"no class name", archiveOf(Value(Dictionary{{"size", Value(5)}})), "without a class"},
        {"string where an integer belongs", archiveOf(object("Board", {{"size", Value("5")}})), "expected integer"},
        {"integer over 32 bits", archiveOf(object("Board", {{"size", Value(int64_t(1) << 33)}})), "out of range"},
        {"bool where a string belongs", archiveOf(object("Player", {{"name", Value(true)}})), "expected string"},
        {"number where data belongs", archiveOf(object("Board", {{"cells", Value(3)}})), "expected data"},
        {"object where a date belongs", archiveOf(object("Game", {{"created", goodBoard}})), "expected date"},
        {"string where an object belongs", archiveOf(object("Game", {{"board", Value("board")}})), "expected an object"},
        {"wrong class in a slot", archiveOf(object("Game", {{"board", object("Player")}})), "another was expected"},
        {"wrong class in an array", archiveOf(object("Game", {{"players", Value(Array{object("Turn")})}})),
         "another was expected"},
        {"dictionary where an array belongs", archiveOf(object("Game", {{"players", Value(Dictionary{})}})),
         "expected array"},
        {"values the class refuses", archiveOf(object("Board", {{"size", Value(5)}, {"cells", Value(Data{1})}})),
         "do not fit"},
        {"not an archive", PropertyList::writeBinary(Value(Dictionary{{"$top", goodBoard}})), "Not a keyed archive"},
        {"newer version", archiveOf(goodBoard, 2), "newer version"},
        {"empty top", archiveOf(Value(Dictionary{{"$class", Value("$null")}})), "no object"},
        {"not a property list", Data{'h', 'e', 'l', 'l', 'o'}, "damaged"},
    };
    // None of the three root types may succeed, so a Board- or Player-shaped case is not accepted
    // just because it is read as that class. Only the message from the Game attempt is checked for
    // the reason.
    for (const auto& c : cases) {
        auto decoded = unarchive<Game>(c.bytes, gameClasses());
        auto board = unarchive<Board>(c.bytes, gameClasses());
        auto player = unarchive<Player>(c.bytes, gameClasses());
        bool anyOk = decoded.ok() || board.ok() || player.ok();
        ASSERT_FALSE(anyOk) << c.name;
        const std::string& message = decoded.error().message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
}

TEST(KeyedArchive, RootOfAnotherClassIsAnError) {
    // The archive's root is a Game, but it is read as a Board.
    auto decoded = unarchive<Board>(archivedData(*sampleGame()), gameClasses());
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().message.find("another kind"), std::string::npos);
}

// A linked chain of objects, for depth limits.
struct Link : Archivable {
    static constexpr std::string_view kArchiveClassName = "Link";
    std::shared_ptr<Link> next;
    std::string archiveClassName() const override { return "Link"; }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject("next", next); }
    static std::shared_ptr<Link> initWithCoder(KeyedUnarchiver& coder) {
        auto link = std::make_shared<Link>();
        link->next = coder.decodeObject<Link>("next");
        return link;
    }
};

// Prepends each new link, so chain(n) holds n objects with the last one made at the head, and
// chain(0) returns null.
std::shared_ptr<Link> chain(int length) {
    std::shared_ptr<Link> head;
    for (int i = 0; i < length; ++i) {
        auto link = std::make_shared<Link>();
        link->next = head;
        head = link;
    }
    return head;
}

TEST(KeyedArchive, LimitsBoundDepthCountsAndBytes) {
    ArchiveLimits limits;
    limits.maxDepth = 10;
    // maxDepth 10 admits exactly ten nested links and refuses eleven.
    EXPECT_TRUE(unarchive<Link>(archivedData(*chain(10)), {archiveClass<Link>()}, limits).ok());
    EXPECT_FALSE(unarchive<Link>(archivedData(*chain(11)), {archiveClass<Link>()}, limits).ok());
    // Far deeper than any limit: refused without exhausting the stack.
    EXPECT_FALSE(unarchive<Link>(archivedData(*chain(1000)), {archiveClass<Link>()}).ok());

    auto game = sampleGame();
    Data bytes = archivedData(*game);
    // Resets every limit before the next single limit is set, so each check tests one limit alone.
    limits = {};
    limits.maxCollectionCount = 2;
    // The sample game has three turns, so a collection limit of two must fail.
    EXPECT_TRUE(unarchive<Game>(bytes, gameClasses(), limits).ok() == false) << "three turns, limit two";
    limits = {};
    // One byte below the archive's own size must be refused.
    limits.maxBytes = bytes.size() - 1;
    EXPECT_FALSE(unarchive<Game>(bytes, gameClasses(), limits).ok());
}

// True when a decode either gives a non-null Game or fails with a non-empty message. A success
// that yields null, or a failure with no text, counts as bad.
bool decodesOrFailsCleanly(const Data& bytes) {
    auto decoded = unarchive<Game>(bytes, gameClasses());
    return decoded.ok() ? static_cast<bool>(*decoded) : !decoded.error().message.empty();
}

// Every truncation and every single-bit flip of a real archive, plus seeded random damage: each must
// give an error or a well-formed object, never a crash, a hang or a read out of bounds.
TEST(KeyedArchive, FuzzCorpusOfDamagedArchives) {
    const Data original = archivedData(*sampleGame());
    // Every strict prefix, from empty to one byte short, must fail outright, not merely fail
    // cleanly.
    for (size_t length = 0; length < original.size(); ++length) {
        Data truncated(original.begin(), original.begin() + length);
        ASSERT_TRUE(decodesOrFailsCleanly(truncated)) << "truncated to " << length;
        EXPECT_FALSE(unarchive<Game>(truncated, gameClasses()).ok()) << "truncated to " << length;
    }
    for (size_t bit = 0; bit < original.size() * 8; ++bit) {
        Data flipped = original;
        // Byte bit / 8 and bit bit % 8, so each bit of the archive is flipped exactly once across
        // the loop.
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        ASSERT_TRUE(decodesOrFailsCleanly(flipped)) << "bit " << bit;
    }
    // A linear congruential generator with a fixed seed, so the damage is the same on every run.
    // The shift keeps the top 31 bits of the state.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    for (int round = 0; round < 3000; ++round) {
        Data damaged = original;
        // Each round overwrites 1 to 8 positions with random bytes, and a position may be hit more
        // than once.
        int changes = 1 + next() % 8;
        for (int i = 0; i < changes; ++i) damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
        ASSERT_TRUE(decodesOrFailsCleanly(damaged)) << "round " << round;
    }
}

} // namespace
} // namespace kit
