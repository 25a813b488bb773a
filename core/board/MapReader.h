#pragma once

#include "core/board/GameboardStateContainer.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"

#include <memory>
#include <string>

// Reads the board files of the bundle: the start board, the tutorial's boards and the opening
// strategies' target boards.
namespace velmora {

class MapReader {
public:
    // Reads from the program's bundle.
    MapReader();
    // Reads from another bundle (tests); the bundle must outlive the reader.
    explicit MapReader(const kit::Bundle& bundle)
        : bundle_(&bundle) {}

    // "map" in "maps": the start board of every game. Like every file read here, nullptr when the
    // bundle lacks the file.
    std::shared_ptr<GameboardStateContainer> gameboardStateFromMap() const;
    // The named board in "tutorial".
    std::shared_ptr<GameboardStateContainer>
    gameboardStateFromTutorialWithName(const std::string& name) const;
    // The named board ("json") in the given bundle folder. A file that is not valid JSON gives an
    // empty board (side 0).
    std::shared_ptr<GameboardStateContainer>
    gameboardStateFromFilenameInDirectory(const std::string& name, const std::string& directory) const;

    // Always a new container. A root that is not an object, or a board larger than 5 x 5, gives an
    // empty board (side 0).
    static std::shared_ptr<GameboardStateContainer> gameboardStateFromDictionary(const kit::Value& object);

    // floor(sqrt(count)) of an array, 0 for anything else.
    static unsigned tileNumberBySideFromFileArray(const kit::Value& value);

private:
    const kit::Bundle* bundle_;
};

} // namespace velmora
