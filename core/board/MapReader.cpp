/*
 * Finds a board JSON file in a bundle, reads at most 1 MiB of it, parses it and builds a container
 * from its "board", "tiles" and "ramparts" arrays. The side comes from the length of "board", or
 * of "tiles" when "board" is absent. A missing file gives nullptr. An unreadable file, invalid
 * JSON, a root that is not an object or a side above five each give a container whose record is
 * still all zero with side 0.
 */
#include "core/board/MapReader.h"

#include "core/board/BoardFileImport.h"
#include "kit/formats/Json.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"

#include <cmath>
#include <string_view>

namespace velmora {

namespace {

// Board files are a few hundred bytes; anything far larger is not a board.
constexpr std::size_t maxBoardFileBytes = 1u << 20;

// An absent or short array reads as 0, so squares past its end stay empty instead of being read
// out of range.
std::uint8_t entryOrZero(const std::optional<std::vector<std::uint8_t>>& entries, std::size_t index) {
    return entries && index < entries->size() ? (*entries)[index] : 0;
}

} // namespace

// Binds the process-wide bundle, which outlives every reader.
MapReader::MapReader()
    : bundle_(&kit::Bundle::sharedInstance()) {}

std::shared_ptr<GameboardStateContainer> MapReader::gameboardStateFromMap() const {
    return gameboardStateFromFilenameInDirectory("map", "maps");
}

std::shared_ptr<GameboardStateContainer>
MapReader::gameboardStateFromTutorialWithName(const std::string& name) const {
    return gameboardStateFromFilenameInDirectory(name, "tutorial");
}

std::shared_ptr<GameboardStateContainer>
MapReader::gameboardStateFromFilenameInDirectory(const std::string& name,
                                                 const std::string& directory) const {
    const auto path = bundle_->pathForResource(name, "json", directory);
    // Only a missing file gives nullptr. Every later failure still gives a container.
    if (!path) return nullptr;
    const auto bytes = kit::readFile(*path, maxBoardFileBytes);
    if (!bytes) {
        kit::logWarning("[MapReader] cannot read " + path->string() + ": " + bytes.error().message);
        // A default Value is not a dictionary, so the board built from it has side 0.
        return gameboardStateFromDictionary(kit::Value());
    }
    // Views the bytes as text without copying them, and the view is used only while bytes is
    // alive.
    const std::string_view text(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size());
    const auto parsed = kit::Json::parse(text);
    return gameboardStateFromDictionary(parsed ? parsed.value() : kit::Value());
}

std::shared_ptr<GameboardStateContainer> MapReader::gameboardStateFromDictionary(const kit::Value& object) {
    auto container = std::make_shared<GameboardStateContainer>();
    if (!object.isDictionary()) return container;

    const kit::Value& board = object["board"];
    const kit::Value& tiles = object["tiles"];
    const bool hasBoard = !board.isNull();
    // "board" decides the side whenever it is present. Without it, "tiles" decides and every type
    // stays 0. For example, 25 tiles and no board give side 5 with all types 0.
    const unsigned side = tileNumberBySideFromFileArray(hasBoard ? board : tiles);
    // A 6 × 6 file (36 entries) reaches here with side 6 and is refused. The container keeps side
    // 0.
    if (side > GameboardState::maxSide) {
        kit::logWarning("[MapReader] a board of side " + std::to_string(side) + " does not fit the record");
        return container;
    }

    GameboardState& state = *container->gameboardState();
    state.tileNumberBySide = static_cast<std::uint8_t>(side);
    const auto types = BoardFileImport::typesFromFlatMatrix(board);
    const auto states = BoardFileImport::statesFromFlatMatrix(tiles);
    const auto subStates = BoardFileImport::subStatesFromFlatMatrix(object["ramparts"]);
    // Because side is at most five, count is at most 25 and every index stays inside the arrays.
    // For a 4 × 4 board, only entries 0 to 15 are written.
    const std::size_t count = std::size_t{side} * side;
    for (std::size_t i = 0; i < count; ++i) {
        state.types[i] = hasBoard ? entryOrZero(types, i) : 0;
        state.states[i] = entryOrZero(states, i);
        state.subStates[i] = entryOrZero(subStates, i);
    }
    return container;
}

unsigned MapReader::tileNumberBySideFromFileArray(const kit::Value& value) {
    if (!value.isArray()) return 0;
    const auto count = value.asArray().size();
    // For 24 entries the root is about 4.9 and floors to 4. If 25 ever rounded down to 4.9999, the
    // second loop raises the side back to 5.
    auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(count)));
    // Keep floor(sqrt) exact whatever the rounding of the square root.
    while (side * side > count)
        --side;
    while ((side + 1) * (side + 1) <= count)
        ++side;
    return static_cast<unsigned>(side);
}

} // namespace velmora
