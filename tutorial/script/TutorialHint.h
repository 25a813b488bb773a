#pragma once

#include "core/board/TilePosition.h"
#include "kit/foundation/Value.h"
#include "kit/text/AttributedString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

enum TutorialHintPosition : std::uint64_t {
    TutorialHintPositionAbove = 0,
    TutorialHintPositionMiddle = 1,
    TutorialHintPositionBelow = 2,
};

enum TutorialHintTarget : std::uint64_t {
    TutorialHintTargetTiles = 0,
    TutorialHintTargetPlayer1PlaysLeft = 1,
    TutorialHintTargetPlayer2PlaysLeft = 2,
};

/// One hint bubble of the script: its styled text, where it sits and what its arrows point at.
class TutorialHint {
public:
    explicit TutorialHint(const kit::Value& dictionary);

    static TutorialHintPosition positionFromString(const std::string& text);
    static TutorialHintTarget targetFromString(const std::string& text);

    const std::string& messageKey() const { return messageKey_; }
    /// None when the key has no text.
    const std::optional<kit::AttributedString>& message() const { return message_; }
    TutorialHintPosition position() const { return position_; }
    TutorialHintTarget target() const { return target_; }
    const std::vector<TilePosition>& tilePositions() const { return tilePositions_; }
    /// The same hint placed on another side of its targets.
    TutorialHint withPosition(TutorialHintPosition position) const;

private:
    std::string messageKey_;
    std::optional<kit::AttributedString> message_;
    TutorialHintPosition position_;
    TutorialHintTarget target_;
    std::vector<TilePosition> tilePositions_;
};

} // namespace velmora
