/*
 * Builds one blocking HTTP exchange from a RemoteCall and reads its answer. sendTo sets the
 * headers and body, sends through HttpClient, and turns a status outside 2xx into a service error
 * with errorForAnswer. errorForAnswer prefers the error carried in a JSON body and falls back on
 * codeForStatus. isSignIn picks the sign-in wording for a 429 refusal.
 */
#include "kit/gamekit/remote/RemoteCall.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"

#include <cmath>

namespace kit {

namespace {

// Used only when the body carries no readable error. Any status not listed, such as 400, becomes
// Unknown.
MatchServiceErrorCode codeForStatus(long status) {
    using Code = MatchServiceErrorCode;
    switch (status) {
    case 401:
        return Code::NotAuthenticated;
    case 403:
        return Code::NotParticipant;
    case 404:
        return Code::NotFound;
    case 409:
        return Code::StaleVersion;
    case 413:
        return Code::MatchDataTooLarge;
    case 429:
        return Code::TooManyAttempts;
    case 502:
    case 503:
    case 504:
        return Code::NotAvailable;
    case 500:
        return Code::Storage;
    default:
        return Code::Unknown;
    }
}

} // namespace

bool RemoteCall::isSignIn() const {
    return method == "POST" && (path == "/v1/sessions" || path == "/v1/accounts");
}

Error RemoteCall::errorForAnswer(const HttpResponse& response, Refused refused) {
    if (response.status == 429) {
        // Whatever the body says, the player must wait; say for how long when the server does.
        return tooManyAttemptsError(refused == Refused::SignIn ? "Too many sign-in attempts" : "Too many requests",
                                    response.retryAfter);
    }
    // A body that is not a JSON object, or one without an error in it, falls through to the
    // status-based code.
    if (auto body = MatchJson::parseObject(response.body)) {
        if (auto error = MatchJson::errorFromJson(*body)) return *error;
    }
    return matchServiceError(codeForStatus(response.status),
                             "Velmora Online answered " + std::to_string(response.status));
}

Expected<Value> RemoteCall::sendTo(const std::string& address, const std::string& token,
                                   double timeoutSeconds, const std::atomic<bool>* cancelled) const {
    HttpRequest request;
    request.method = method;
    request.url = address + path;
    request.timeoutSeconds = timeoutSeconds;
    // A call that answers bytes also offers image/png beside JSON.
    request.headers.emplace_back("Accept", answersBytes ? "image/png, application/json" : "application/json");
    // An empty token sends no Authorization header at all, as the sign-in calls do.
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    // Data goes out raw as octet-stream; any other Value is written as JSON.
    if (body && body->isData()) {
        request.headers.emplace_back("Content-Type", "application/octet-stream");
        request.body.assign(body->asData().begin(), body->asData().end());
    } else if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = MatchJson::write(*body);
    }
    // A null `cancelled` sends without a way to cancel. A transport failure is returned as it
    // came, with no status mapping.
    auto response = HttpClient::send(request, cancelled);
    if (!response) return response.error();
    if (response->status < 200 || response->status >= 300) return errorForAnswer(*response, isSignIn() ? Refused::SignIn : Refused::Request);
    if (answersBytes) return Value(Data(response->body.begin(), response->body.end()));
    // For example, a 204 with no body answers an empty Dictionary rather than failing to parse.
    if (response->body.empty()) return Value(Dictionary{});
    // A non-empty body that is not a JSON object fails the call even after a 2xx status.
    auto answer = MatchJson::parseObject(response->body);
    if (!answer) return answer.error();
    return std::move(*answer);
}

} // namespace kit
