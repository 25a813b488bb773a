// A blocking JSON client of one bench player: one kept-alive connection, the bearer token once signed
// in. A server that is down or dies mid-request answers status 0; the caller decides to retry.
#pragma once

#include "kit/foundation/Value.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Client;
}

namespace velmora::bench {

struct HttpAnswer {
    // 0 when no answer came (refused connection, reset, time-out).
    int status = 0;
    kit::Value body;
    // The service error of a refusal; 0 when the body carries none.
    int errorCode = 0;
    // The server's Retry-After, in seconds (0: none said).
    double retryAfter = 0;

    // The server's per-address connection cap closes a connection with a bare 503.
    bool refusedConnection() const { return status == 503 && body.isNull(); }

    bool ok() const { return status >= 200 && status < 300; }
    bool unanswered() const { return status == 0 || status >= 500; }
};

class BenchHttp {
public:
    // `refusals`, when given, counts the connections the server's per-address cap closed.
    explicit BenchHttp(int port, std::atomic<long>* refusals = nullptr);
    ~BenchHttp();

    void setToken(std::string token) { token_ = std::move(token); }

    HttpAnswer get(const std::string& path);
    HttpAnswer post(const std::string& path, const kit::Value& body);

private:
    // The answer as read; `answered` is false when the connection failed.
    HttpAnswer finish(bool answered, int status, const std::string& body, const std::string& retryAfter);
    httplib::Client& client();

    int port_;
    std::atomic<long>* refusals_;
    std::string token_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace velmora::bench
