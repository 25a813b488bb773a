/*
 * Parses one beat of the script. The hint, the user's play, the scripted play and the just-played
 * marks exist only when their keys are present. The two opacities stay unset unless their values
 * are numbers. Each play is read from a small dictionary of position, kind and side through the
 * static parsers below.
 */
#include "tutorial/script/TutorialSubStep.h"

#include "core/board/BoardValues.h"
#include "core/board/RampartCode.h"
#include "tutorial/script/TutorialPositions.h"

namespace velmora {

namespace {

std::optional<double> optionalNumber(const kit::Value& value) {
    if (!value.isNumber()) return std::nullopt;
    return value.asDouble();
}

} // namespace

TutorialSubStep::TutorialSubStep(const kit::Value& dictionary)
    : delay_(dictionary["delay"].asDouble())
    , player1PlaysLeftOpacity_(optionalNumber(dictionary["player_1_plays_left_opacity"]))
    , player2PlaysLeftOpacity_(optionalNumber(dictionary["player_2_plays_left_opacity"])) {
    if (dictionary.contains("hint")) hint_ = std::make_shared<TutorialHint>(dictionary["hint"]);
    if (dictionary.contains("play")) play_ = playFromDictionary(dictionary["play"]);
    if (dictionary.contains("animate_play")) animatePlay_ = playFromDictionary(dictionary["animate_play"]);
    if (dictionary.contains("just_played_positions"))
        justPlayedPositions_ = TutorialPositions::tilePositions(dictionary["just_played_positions"]);
}

Play TutorialSubStep::playFromDictionary(const kit::Value& dictionary) {
    return Play{TutorialPositions::tilePosition(dictionary["position"].asString()),
                playKindFromString(dictionary["kind"].asString()),
                subStateFromString(dictionary["sub_state"].asString())};
}

std::uint8_t TutorialSubStep::playKindFromString(const std::string& text) {
    // Any other text, the empty one included, gives a regular play.
    return text == "s" ? PlayKindSpecial : PlayKindRegular;
}

std::uint8_t TutorialSubStep::subStateFromString(const std::string& text) {
    // Exactly one digit: "01" or " 1" name no side.
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return TileSubStateNone;
    // For example, "3" gives subStateOfRampartCode(3).
    return subStateOfRampartCode(static_cast<std::uint64_t>(text[0] - '0'));
}

} // namespace velmora
