/*
 * Turns a service error into text for the player: a lock-out with a wait time becomes a count of
 * seconds or minutes, and anything else a localized message picked by keyForError.
 */
#include "online/service/ServiceErrorText.h"

#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "kit/gamekit/MatchServiceError.h"
#include "ui/popups/ErrorText.h"

namespace velmora::ServiceErrorText {

std::string keyForError(const kit::Error& error) {
    using Code = kit::MatchServiceErrorCode;
    // The first match wins, so an error that is both unreachable and a too-many code gets the
    // not-available text; anything unmatched gets the generic failure key.
    if (kit::isMatchServiceError(error, Code::InvalidName)) return "online_error_invalid_name";
    if (kit::isMatchServiceError(error, Code::NameTaken)) return "online_error_name_taken";
    if (kit::isMatchServiceError(error, Code::NotFound)) return "online_error_player_not_found";
    if (ErrorText::isUnreachable(error)) return "online_error_not_available";
    if (kit::isMatchServiceError(error, Code::TooManyAttempts)) return "online_error_too_many_attempts";
    if (kit::isMatchServiceError(error, Code::TooManyMatches)) return "online_error_too_many_matches";
    if (kit::isMatchServiceError(error, Code::InvalidPhoto)) return "online_photo_unreadable";
    return "online_error_failed";
}

std::string textForError(const kit::Error& error) {
    auto& localization = Localization::sharedInstance();
    // Locked out for a while: how long, rounded up to whole minutes past the first.
    if (const auto seconds = kit::secondsToWait(error)) {
        // Under a minute the seconds are shown as they are; from 60 up they are rounded up to
        // minutes, so 60 gives 1 and both 61 and 120 give 2.
        if (*seconds < 60)
            return TextFormat::fill(localization.localizedString("online_error_too_many_attempts_seconds"),
                                    {std::to_string(*seconds)});
        return TextFormat::fill(localization.localizedString("online_error_too_many_attempts_minutes"),
                                {std::to_string((*seconds + 59) / 60)});
    }
    return localization.localizedString(keyForError(error));
}

} // namespace velmora::ServiceErrorText
