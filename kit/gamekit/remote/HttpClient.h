// Plain HTTP(S) exchanges for the remote match service, one blocking call per request: callers run
// it off the main thread. TLS certificates are checked.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/HttpTransfer.h"

#include <atomic>

namespace kit {

class HttpClient {
public:
    // Any status is an answer; an error (a match-service error) means no answer came (no connection,
    // time-out, an answer too large, cancelled). Setting `cancelled` ends the exchange within about a second.
    static Expected<HttpResponse> send(const HttpRequest& request,
                                       const std::atomic<bool>* cancelled = nullptr);
};

} // namespace kit
