#include "ui/popups/ErrorText.h"

#include "kit/cloud/CloudError.h"
#include "kit/gamekit/MatchServiceError.h"

namespace velmora::ErrorText {

bool isUnreachable(const kit::Error& error) {
    return kit::isMatchServiceError(error, kit::MatchServiceErrorCode::NotAvailable) ||
           kit::isCloudError(error, kit::CloudErrorCode::Network);
}

std::string keyForError(const kit::Error& error) {
    using Code = kit::MatchServiceErrorCode;
    if (isUnreachable(error)) return "online_error_not_available";
    if (kit::isMatchServiceError(error, Code::NotYourTurn)) return "online_error_not_your_turn";
    if (kit::isMatchServiceError(error, Code::StaleVersion)) return "online_error_stale";
    if (kit::isMatchServiceError(error, Code::NotAuthenticated)) return "online_error_not_signed_in";
    if (kit::isMatchServiceError(error, Code::NotParticipant)) return "online_error_not_participant";
    if (kit::isMatchServiceError(error, Code::NotFound)) return "online_error_match_missing";
    if (kit::isMatchServiceError(error, Code::Storage)) return "online_error_server";
    if (kit::isCloudError(error, kit::CloudErrorCode::NotFound)) return "online_error_replay_missing";
    if (kit::isCloudError(error, kit::CloudErrorCode::Server) ||
        kit::isCloudError(error, kit::CloudErrorCode::AccessDenied))
        return "online_error_server";
    return "error_occured";
}

} // namespace velmora::ErrorText
