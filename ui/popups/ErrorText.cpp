#include "ui/popups/ErrorText.h"

#include "kit/cloud/CloudError.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchServerAddress.h"

namespace velmora::ErrorText {

bool isUnreachable(const kit::Error& error) {
    return kit::isMatchServiceError(error, kit::MatchServiceErrorCode::NotAvailable) ||
           kit::isCloudError(error, kit::CloudErrorCode::Network);
}

namespace {

// A server address the program refuses (the setting's): the rule it breaks, and for plain http the way
// to allow it.
std::string keyForAddressError(const kit::Error& error) {
    using Problem = kit::MatchServerAddressProblem;
    switch (static_cast<Problem>(error.code)) {
    case Problem::NotHttp:
        return "online_error_address_not_http";
    case Problem::NotJustHostAndPort:
        return "online_error_address_extra";
    case Problem::NoValidHost:
        return "online_error_address_host";
    case Problem::PlainHttpAcrossNetwork:
        return "online_error_setting_plain_http";
    }
    return "error_occured";
}

} // namespace

std::string keyForError(const kit::Error& error) {
    using Code = kit::MatchServiceErrorCode;
    if (isUnreachable(error)) return "online_error_not_available";
    if (error.domain == kit::kMatchServerAddressErrorDomain) return keyForAddressError(error);
    // A kept turn that could not be read back from its file.
    if (error.domain == "OnlineOutbox") return "online_error_turn_lost";
    // Match data this game cannot read, read again.
    if (error.domain == "OnlineGameExport") return "online_error_match_damaged";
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
