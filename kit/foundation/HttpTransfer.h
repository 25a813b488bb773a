// One HTTP(S) exchange over libcurl, for every client of the program (match service, object storage).
// It blocks: callers run it off the main thread. Only http and https are spoken; TLS certificates
// are checked.
#pragma once

#include "kit/foundation/Expected.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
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
    // Sent in place of `body` when set: `uploadBytes` bytes read on from the file's position.
    std::FILE* uploadFile = nullptr;
    std::int64_t uploadBytes = 0;
    // Takes the answer's body in place of HttpResponse::body when set, without a size limit.
    std::FILE* downloadFile = nullptr;
    // The whole exchange, long polls included.
    double timeoutSeconds = 30;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    // Seconds, from a Retry-After header given in seconds.
    std::optional<double> retryAfter;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

// The codes of HttpTransfer's errors (domain kHttpTransferErrorDomain): why no answer came.
enum class HttpTransferFailure { NoSession = 1, NoAnswer, TooLarge, Cancelled };
inline constexpr const char* kHttpTransferErrorDomain = "kit.http";

class HttpTransfer {
public:
    // Answers kept in memory bigger than this are cut off and refused: a server cannot make us hold
    // any amount.
    static constexpr std::size_t kMaximumResponseBytes = 16u << 20;

    // Any status is an answer; an error means no answer came (no connection, time-out, too large,
    // cancelled). Setting `cancelled` ends the exchange within about a second.
    static Expected<HttpResponse> perform(const HttpRequest& request, const std::atomic<bool>* cancelled = nullptr);

    static HttpTransferFailure failureOf(const Error& error) { return static_cast<HttpTransferFailure>(error.code); }
};

} // namespace kit
