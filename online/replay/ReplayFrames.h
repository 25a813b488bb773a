#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <vector>

namespace velmora {

/// The boards of a replay document, checked square by square, ready to be shown one after another.
/// A document from storage is outside input: anything out of shape is an error, never a guess.
class ReplayFrames {
public:
    struct Frame {
        std::vector<std::uint8_t> states;    // tile states 0 to 4, row by row
        std::vector<std::uint8_t> subStates; // the program's rampart sub-states (10 to 13) or 0
        std::vector<bool> justPlayed;
    };

    static kit::Expected<ReplayFrames> fromDocument(const kit::Dictionary& document);

    unsigned side() const { return side_; }
    const std::vector<std::uint8_t>& tileTypes() const { return tileTypes_; }
    const std::vector<Frame>& frames() const { return frames_; }
    std::size_t count() const { return frames_.size(); }

private:
    unsigned side_ = 0;
    std::vector<std::uint8_t> tileTypes_;
    std::vector<Frame> frames_;
};

} // namespace velmora
