// A blocking JSON client of one bench player: one kept-alive connection, the bearer token once signed
// in. A server that is down or dies mid-request answers status 0; the caller decides to retry.
#pragma once

#include "kit/foundation/Value.h"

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

    bool ok() const { return status >= 200 && status < 300; }
    bool unanswered() const { return status == 0 || status >= 500; }
};

class BenchHttp {
public:
    explicit BenchHttp(int port);
    ~BenchHttp();

    void setToken(std::string token) { token_ = std::move(token); }

    HttpAnswer get(const std::string& path);
    HttpAnswer post(const std::string& path, const kit::Value& body);

private:
    // The answer as read; `answered` is false when the connection failed.
    HttpAnswer finish(bool answered, int status, const std::string& body);
    httplib::Client& client();

    int port_;
    std::string token_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace velmora::bench
