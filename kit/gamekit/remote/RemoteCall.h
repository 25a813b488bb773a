// One request to the match server and its answer: the JSON body out, the bearer token when there is
// one, and the answer read back as a JSON object or as the service error it carries.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/remote/HttpClient.h"

#include <atomic>
#include <optional>
#include <string>

namespace kit {

struct RemoteCall {
    std::string method = "GET";
    // From "/v1/...", query included.
    std::string path;
    // JSON, or raw bytes when it holds Data.
    std::optional<Value> body;
    // A success answers its body as Data rather than as JSON.
    bool answersBytes = false;

    // Blocks: run off the main thread. A body-less success (204) answers an empty object.
    Expected<Value> sendTo(const std::string& address, const std::string& token, double timeoutSeconds,
                           const std::atomic<bool>* cancelled = nullptr) const;

    // What a refusal for too many requests held back: sign-in attempts have their own limit.
    enum class Refused { Request, SignIn };

    // Creating an account or signing in.
    bool isSignIn() const;

    // The service error of a refused request: the code the body carries, else one that fits the status.
    static Error errorForAnswer(const HttpResponse& response, Refused refused = Refused::Request);
};

} // namespace kit
