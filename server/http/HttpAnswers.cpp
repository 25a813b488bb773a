/*
 * Turns handler outcomes and refusals made by the HTTP layer into HTTP answers whose error bodies
 * all use the service's JSON error form. Errors made by badRequest carry a domain of their own, so
 * statusFor answers 400 for them whatever their code; other service errors go through
 * statusForCode, and an error of any other domain is 500, logged and shown with a generic message.
 * A large answer keeps its AnswerBudget share alive by capturing it in the response's resource
 * releaser. refusal builds a whole raw HTTP message for connections the request gate turns away
 * before the library reads them.
 */
#include "server/http/HttpAnswers.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/TextCase.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"
#include "server/ServerOptions.h"

#include <algorithm>
#include <cmath>
#include <httplib.h>
#include <memory>
#include <string>
#include <utility>

namespace velmora::matchd {

namespace {

using Code = kit::MatchServiceErrorCode;

// Errors of the request itself (its form, not the rules) carry this domain inside the server.
constexpr const char* kRequestDomain = "velmora-matchd.request";
constexpr const char* kJsonType = "application/json";
// When a client refused for want of room tries again: the answers ahead of it are taken by then.
constexpr int kBusyRetrySeconds = 5;

// `code` is a plain int, so a value that names no enumerator skips every case and reaches the 500
// after the switch; StaleVersion, for example, gives 409.
int statusForCode(int code) {
    switch (static_cast<Code>(code)) {
    case Code::Cancelled:
    case Code::InvalidName:
    case Code::InvalidPhoto:
        return 400;
    case Code::NotAuthenticated:
        return 401;
    case Code::NotParticipant:
    case Code::MatchDataTooLarge:
    case Code::InvalidState:
    case Code::InvalidScores:
    case Code::TooManyMatches:
        return 403;
    case Code::NotFound:
        return 404;
    case Code::NotYourTurn:
    case Code::StaleVersion:
    case Code::NameTaken:
        return 409;
    case Code::NotAvailable:
        return 503;
    case Code::TooManyAttempts:
        return 429;
    case Code::Unknown:
    case Code::Storage:
        return 500;
    }
    return 500;
}

// 404 keeps NotFound so a client tells a missing path from a missing match; the form errors share
// InvalidState, and any other status, 500 for one, becomes Unknown.
kit::Error httpError(int status) {
    switch (status) {
    case 404:
        return kit::matchServiceError(Code::NotFound, "No such path");
    case 405:
        return kit::matchServiceError(Code::InvalidState, "The path does not take this method");
    case 411:
        return kit::matchServiceError(Code::InvalidState, "The request must give its body's length");
    case 413:
        return kit::matchServiceError(Code::InvalidState, "The request body is too large");
    case 431:
        return kit::matchServiceError(Code::InvalidState, "The request head is too large");
    case 400:
        return kit::matchServiceError(Code::InvalidState, "The request is malformed");
    default:
        return kit::matchServiceError(Code::Unknown, "The request failed");
    }
}

// Only the statuses the request framing refuses with need their reason phrase; any other reads
// "Error".
const char* reasonOf(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

} // namespace

Reply HttpAnswers::json(kit::Dictionary body, int status) {
    return Reply{status, kit::Value(std::move(body))};
}

Reply HttpAnswers::noContent() {
    return Reply{204, kit::Value()};
}

kit::Expected<kit::Value> HttpAnswers::bodyOf(const httplib::Request& request) {
    auto body = kit::MatchJson::parseObject(request.body);
    // The parser's message quotes the request: what a client sent is never echoed.
    if (!body) {
        // Only the message is replaced; badRequest then sets the request domain, so the answer is
        // 400 whatever code the parser gave.
        auto error = body.error();
        error.message = "The request body is not a JSON object";
        return badRequest(error);
    }
    return body;
}

std::string HttpAnswers::bearerToken(const httplib::Request& request) {
    // The scheme's name is case-insensitive.
    static const std::string scheme = "bearer ";
    const auto header = request.get_header_value("Authorization");
    // "Bearer abc" is 10 bytes, longer than the 7 of the scheme, and its lowercased prefix
    // matches, giving "abc"; a bare "Bearer " fails the size test, so an empty token is never
    // returned as found.
    if (header.size() <= scheme.size() || kit::lowercased(header.substr(0, scheme.size())) != scheme)
        return {};
    return header.substr(scheme.size());
}

std::string HttpAnswers::clientAddress(const httplib::Request& request) {
    const auto forwarded = request.get_header_value("X-Forwarded-For");
    // X-Forwarded-For is read only when the peer is a loopback address; from any other peer the
    // header is ignored.
    if (forwarded.empty() || !ServerOptionsParser::isLoopbackAddress(request.remote_addr))
        return request.remote_addr;
    auto last = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
    // Spaces only are trimmed; for a value of spaces alone, find_first_not_of gives npos and the
    // erase clears it, so the next erase removes nothing and the peer's address is used.
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? request.remote_addr : last;
}

kit::Error HttpAnswers::badRequest(kit::Error error) {
    error.domain = kRequestDomain;
    return error;
}

kit::Error HttpAnswers::badRequest(const std::string& message) {
    return badRequest(kit::matchServiceError(Code::InvalidState, message));
}

int HttpAnswers::statusFor(const kit::Error& error) {
    // Tested before the service domain: a badRequest error often carries InvalidState, which
    // statusForCode would make 403.
    if (error.domain == kRequestDomain) return 400;
    if (error.domain != kit::kMatchServiceErrorDomain) return 500;
    return statusForCode(error.code);
}

void HttpAnswers::sendError(httplib::Response& response, const kit::Error& error) {
    response.status = statusFor(error);
    kit::Error shown = error;
    // Only 500s are rewritten; the shown code still tells Storage from Unknown while the message
    // stays generic.
    if (response.status == 500) {
        // Storage details stay in the server's log.
        kit::logError("velmora-matchd: " + error.message);
        shown =
            kit::matchServiceError(isMatchServiceError(error, Code::Storage) ? Code::Storage : Code::Unknown,
                                   "The server could not complete the request");
    }
    response.set_content(kit::MatchJson::write(kit::MatchJson::toJson(shown)), kJsonType);
}

void HttpAnswers::sendTooManyRequests(httplib::Response& response, double retryAfter,
                                      const std::string& message) {
    response.set_header("Retry-After",
                        std::to_string(static_cast<long long>(std::ceil(std::max(1.0, retryAfter)))));
    response.status = 429;
    response.set_content(
        kit::MatchJson::write(kit::MatchJson::toJson(kit::matchServiceError(Code::TooManyAttempts, message))),
        kJsonType);
}

void HttpAnswers::send(httplib::Response& response, const kit::Expected<Reply>& reply) {
    if (!reply) return sendError(response, reply.error());
    response.status = reply->status;
    // A null body answers 204 whatever status the reply carried.
    if (reply->body.isNull()) {
        response.status = 204;
        return;
    }
    response.set_content(kit::MatchJson::write(reply->body), kJsonType);
}

void HttpAnswers::sendHeld(httplib::Response& response, std::string body, const std::string& contentType,
                           std::unique_ptr<AnswerBudget::Share> share) {
    // Moved, not copied as set_content would: a large answer is in memory once.
    response.body = std::move(body);
    response.set_header("Content-Type", contentType);
    holdWithResponse(response, std::move(share));
}

void HttpAnswers::holdWithResponse(httplib::Response& response, std::unique_ptr<AnswerBudget::Share> share) {
    // The library calls this when it destroys the response, after writing it; the body itself is
    // written as a body (so compressed when the client asks), not through a content provider.
    std::shared_ptr<AnswerBudget::Share> held(std::move(share));
    response.content_provider_resource_releaser_ = [held](bool) {};
}

void HttpAnswers::sendBusy(httplib::Response& response) {
    // What a handler already set, the body and its Content-Type among the headers, is dropped, and
    // shrink_to_fit gives its memory back now, since the budget had no room for it.
    response.body.clear();
    response.body.shrink_to_fit();
    response.headers.clear();
    response.set_header("Retry-After", std::to_string(kBusyRetrySeconds));
    sendError(response, kit::matchServiceError(Code::NotAvailable, "The server is busy; try again shortly"));
}

std::string HttpAnswers::refusal(int status) {
    const auto body = kit::MatchJson::write(kit::MatchJson::toJson(httpError(status)));
    // Content-Length is the JSON's byte count, and Connection: close says the server reads nothing
    // more on this connection.
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\nContent-Type: " + kJsonType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void HttpAnswers::fillEmptyError(httplib::Response& response) {
    // Only an error status that has no body yet is filled; an error body a handler wrote stays.
    if (response.status < 400 || !response.body.empty()) return;
    response.set_content(kit::MatchJson::write(kit::MatchJson::toJson(httpError(response.status))),
                         kJsonType);
}

} // namespace velmora::matchd
