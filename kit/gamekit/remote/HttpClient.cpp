/*
 * Wraps a transfer so every failure becomes a match-service error. A cancelled exchange becomes
 * Cancelled, so callers can tell it apart from an unreachable server, and any other failure
 * becomes NotAvailable with the transfer's message.
 */
#include "kit/gamekit/remote/HttpClient.h"

#include "kit/gamekit/MatchServiceError.h"

namespace kit {

Expected<HttpResponse> HttpClient::send(const HttpRequest& request, const std::atomic<bool>* cancelled) {
    auto response = HttpTransfer::perform(request, cancelled);
    if (response.ok()) return response;
    if (HttpTransfer::failureOf(response.error()) == HttpTransferFailure::Cancelled)
        return matchServiceError(MatchServiceErrorCode::Cancelled, "The request was cancelled");
    return matchServiceError(MatchServiceErrorCode::NotAvailable,
                             "Velmora Online cannot be reached: " + response.error().message);
}

} // namespace kit
