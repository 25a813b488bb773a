/*
 * Builds one hint from a script dictionary. The message key is looked up in the localization table
 * and turned into styled text through the tutorial markup. The position and target strings map
 * onto their enums, and anything unrecognized falls back to a default; withPosition returns a
 * moved copy and leaves the original untouched.
 */
#include "tutorial/script/TutorialHint.h"

#include "core/services/Localization.h"
#include "tutorial/bubble/TutorialMarkup.h"
#include "tutorial/script/TutorialPositions.h"

namespace velmora {

TutorialHint::TutorialHint(const kit::Value& dictionary)
    : messageKey_(dictionary["message_key"].asString())
    , position_(positionFromString(dictionary["position"].asString()))
    , target_(targetFromString(dictionary["target"].asString()))
    , tilePositions_(TutorialPositions::tilePositions(dictionary["tiles"])) {
    // An empty key leaves message_ unset, so message() answers none instead of empty styled text.
    if (!messageKey_.empty())
        message_ = TutorialMarkup::attributedStringWithTutorialText(
            Localization::sharedInstance().localizedString(messageKey_));
}

TutorialHint TutorialHint::withPosition(TutorialHintPosition position) const {
    TutorialHint placed = *this;
    placed.position_ = position;
    return placed;
}

TutorialHintPosition TutorialHint::positionFromString(const std::string& text) {
    // Any other string, the empty one included, places the hint above.
    if (text == "below") return TutorialHintPositionBelow;
    if (text == "middle") return TutorialHintPositionMiddle;
    return TutorialHintPositionAbove;
}

TutorialHintTarget TutorialHint::targetFromString(const std::string& text) {
    if (text == "player_1_plays_left") return TutorialHintTargetPlayer1PlaysLeft;
    if (text == "player_2_plays_left") return TutorialHintTargetPlayer2PlaysLeft;
    return TutorialHintTargetTiles;
}

} // namespace velmora
