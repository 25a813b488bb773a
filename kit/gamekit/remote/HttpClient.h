// Plain HTTP(S) exchanges for the remote match service, one blocking call per request: callers run
// it off the main thread. TLS certificates are checked.
#pragma once

#include "kit/foundation/Expected.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The whole exchange, long polls included.
    double timeoutSeconds = 30;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    // Seconds, from a Retry-After header given in seconds.
    std::optional<double> retryAfter;
};

class HttpClient {
public:
    // Answers bigger than this are cut off and refused: a server cannot make us hold any amount.
    static constexpr std::size_t kMaximumResponseBytes = 16u << 20;

    // Any status is an answer; an error means no answer came (no connection, time-out, cancelled).
    // Setting `cancelled` ends the exchange within about a second.
    static Expected<HttpResponse> send(const HttpRequest& request,
                                       const std::atomic<bool>* cancelled = nullptr);
};

} // namespace kit
