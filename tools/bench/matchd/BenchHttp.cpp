/*
 * Sends each bench player's GET and POST over one loopback connection that is made on first use,
 * and turns every outcome into an HttpAnswer. Both calls add the bearer token once one is set,
 * then hand the raw result to finish. finish parses the body, reads Retry-After and counts cap
 * refusals. A request with no result drops the connection so the next request reconnects.
 */
#include "BenchHttp.h"

#include "kit/matchwire/MatchJson.h"

#include <cstdlib>
#include <httplib.h>

namespace velmora::bench {

BenchHttp::BenchHttp(int port, std::atomic<long>* refusals)
    : port_(port)
    , refusals_(refusals) {}

BenchHttp::~BenchHttp() = default;

// The connection is made on first use and made again after finish drops it, so a server restarted
// on the same port is reached without outside help.
httplib::Client& BenchHttp::client() {
    if (!client_) {
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_keep_alive(true);
        client_->set_tcp_nodelay(true);
        client_->set_connection_timeout(std::chrono::seconds(2));
        // Long enough for a loaded server; a dead one resets the connection at once.
        client_->set_read_timeout(std::chrono::seconds(60));
    }
    return *client_;
}

HttpAnswer BenchHttp::finish(bool answered, int status, const std::string& body, const std::string& retryAfter) {
    if (!answered) {
        // The next request opens a fresh connection: this one may belong to a killed server.
        client_.reset();
        return {};
    }
    // atof yields 0 for an absent or non-numeric Retry-After: "" gives 0 and "5" gives 5.0.
    HttpAnswer answer{status, {}, 0, std::atof(retryAfter.c_str())};
    if (!body.empty()) {
        // A body that is not a JSON object leaves body at its default, which refusedConnection
        // reads as the bare 503 of the connection cap.
        if (auto parsed = kit::MatchJson::parseObject(body)) answer.body = std::move(*parsed);
        if (auto error = kit::MatchJson::errorFromJson(answer.body)) answer.errorCode = error->code;
    }
    if (refusals_ && answer.refusedConnection()) ++*refusals_;
    return answer;
}

HttpAnswer BenchHttp::get(const std::string& path) {
    httplib::Headers headers;
    if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
    auto result = client().Get(path, headers);
    return result ? finish(true, result->status, result->body, result->get_header_value("Retry-After"))
                  : finish(false, 0, {}, {});
}

HttpAnswer BenchHttp::post(const std::string& path, const kit::Value& body) {
    httplib::Headers headers;
    if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
    auto result = client().Post(path, headers, kit::MatchJson::write(body), "application/json");
    return result ? finish(true, result->status, result->body, result->get_header_value("Retry-After"))
                  : finish(false, 0, {}, {});
}

} // namespace velmora::bench
