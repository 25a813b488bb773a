#pragma once

#include "core/board/Play.h"
#include "core/board/TilePosition.h"
#include "kit/foundation/Value.h"
#include "tutorial/script/TutorialHint.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// One beat of the lesson: a hint, the play the user must make, a scripted play after a delay, faded
/// plays-left rows and just-played marks.
class TutorialSubStep {
public:
    explicit TutorialSubStep(const kit::Value& dictionary);

    static Play playFromDictionary(const kit::Value& dictionary);
    /// Only "s" is a special play.
    static std::uint8_t playKindFromString(const std::string& text);
    /// The side codes run clockwise from up: "1" up, "2" right, "3" down, "4" left; else none.
    static std::uint8_t subStateFromString(const std::string& text);

    const std::shared_ptr<TutorialHint>& hint() const { return hint_; }
    const std::optional<Play>& play() const { return play_; }
    const std::optional<Play>& animatePlay() const { return animatePlay_; }
    double delay() const { return delay_; }
    const std::optional<std::vector<TilePosition>>& justPlayedPositions() const {
        return justPlayedPositions_;
    }
    std::optional<double> player1PlaysLeftOpacity() const { return player1PlaysLeftOpacity_; }
    std::optional<double> player2PlaysLeftOpacity() const { return player2PlaysLeftOpacity_; }

private:
    std::shared_ptr<TutorialHint> hint_;
    std::optional<Play> play_;
    std::optional<Play> animatePlay_;
    double delay_ = 0;
    std::optional<std::vector<TilePosition>> justPlayedPositions_;
    std::optional<double> player1PlaysLeftOpacity_;
    std::optional<double> player2PlaysLeftOpacity_;
};

} // namespace velmora
