// How the server's handlers read requests and answer: JSON bodies, bearer tokens, and errors as
// an HTTP status with the service's error code and message.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "server/limits/AnswerBudget.h"

#include <memory>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace velmora::matchd {

// What a handler answers when it succeeds; a null body is "204 No Content".
struct Reply {
    int status = 200;
    kit::Value body;
};

class HttpAnswers {
public:
    // A JSON answer; out of line, which also keeps GCC from misreading the Value it moves.
    static Reply json(kit::Dictionary body, int status = 200);
    static Reply noContent();

    // The request's JSON object; a 400 error for anything else.
    static kit::Expected<kit::Value> bodyOf(const httplib::Request& request);
    // The token of `Authorization: Bearer <token>`; empty when there is none.
    static std::string bearerToken(const httplib::Request& request);

    // Who sent the request: the peer, or behind a reverse proxy on this machine the address the
    // proxy last added to X-Forwarded-For (a player cannot forge what the proxy itself appends).
    static std::string clientAddress(const httplib::Request& request);

    // An error that answers 400, keeping the error's code and message.
    static kit::Error badRequest(kit::Error error);
    static kit::Error badRequest(const std::string& message);
    static int statusFor(const kit::Error& error);

    static void send(httplib::Response& response, const kit::Expected<Reply>& reply);
    static void sendError(httplib::Response& response, const kit::Error& error);
    // 429 with Retry-After in whole seconds.
    static void sendTooManyRequests(httplib::Response& response, double retryAfter, const std::string& message);
    // `body` as it is, its share of the answer budget held until the answer is written (the response
    // is destroyed only after that).
    static void sendHeld(httplib::Response& response, std::string body, const std::string& contentType,
                         std::unique_ptr<AnswerBudget::Share> share);
    // Holds `share` for as long as the response and its body live.
    static void holdWithResponse(httplib::Response& response, std::unique_ptr<AnswerBudget::Share> share);
    // 503 with Retry-After: the answer found no room in the budget.
    static void sendBusy(httplib::Response& response);
    // Gives an error body to what the HTTP layer refused on its own (404 route, 413 body, ...).
    static void fillEmptyError(httplib::Response& response);
    // A whole answer with that error status, for a request refused before the library reads it; the
    // connection is closed after it.
    static std::string refusal(int status);
};

} // namespace velmora::matchd
