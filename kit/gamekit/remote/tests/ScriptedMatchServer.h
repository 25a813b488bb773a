// A match server a test scripts: an HTTP server on loopback whose answers the test sets per path,
// and which records every request it gets.
#pragma once

#include "kit/foundation/RunLoop.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit::testing {

// One record per request the server receives, appended in arrival order; authorization is empty
// when the request has no such header.
struct RecordedRequest {
    std::string method;
    std::string path; // query included
    std::string authorization;
    std::string body;
};

class ScriptedMatchServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    ScriptedMatchServer() {
        // Shared by the GET, POST and DELETE routes below, so every request of those methods is
        // recorded before any answer is chosen.
        auto record = [this](const httplib::Request& request, httplib::Response& response) {
            std::string path = request.path;
            std::string query;
            // The query is rebuilt from the parsed parameters, which httplib keeps in a multimap,
            // so they come out in key order: a request for /m?b=2&a=1 is recorded as /m?a=1&b=2.
            for (const auto& [key, value] : request.params)
                query += (query.empty() ? "?" : "&") + key + "=" + value;
            Handler handler;
            {
                // One lock covers both recording and route lookup; the handler is copied out and
                // run after the lock is released, so a handler may call on() or requests() without
                // deadlocking.
                std::lock_guard lock(mutex_);
                requests_.push_back(
                    {request.method, path + query, request.get_header_value("Authorization"), request.body});
                // The latest route given for a path wins.
                for (const auto& [method, route, answer] : routes_) {
                    // Routes match on the exact path without its query, and on the method.
                    if (method == request.method && route == path) {
                        handler = answer;
                        break;
                    }
                }
            }
            if (handler) {
                handler(request, response);
            } else {
                // A request with no scripted route still gets recorded and receives a 404 with a
                // JSON error body.
                response.status = 404;
                response.set_content(R"({"error":{"code":5,"message":"no such route"}})", "application/json");
            }
        };
        // The ".*" pattern sends every path of these three methods to the same recorder.
        server_.Get(".*", record);
        server_.Post(".*", record);
        server_.Delete(".*", record);
        // Binding to a free port here, before the listening thread starts, makes address() usable
        // as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server is listening, so a request sent right after construction is not
        // refused.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedMatchServer() { stop(); }

    void stop() {
        server_.stop();
        // The join is guarded, so calling stop() and then the destructor joins only once.
        if (thread_.joinable()) thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void on(const std::string& method, const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        // Inserting at the front is what lets the latest route for a path win, since lookup takes
        // the first match.
        routes_.insert(routes_.begin(), {method, path, std::move(handler)});
    }
    // Answers `path` with `status` and a JSON body.
    void answer(const std::string& method, const std::string& path, int status, std::string body) {
        on(method, path, [status, body](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            // An empty body sets no content, so only the status is sent.
            if (!body.empty()) response.set_content(body, "application/json");
        });
    }

    // Returns a copy taken under the lock, so callers can iterate while the server keeps
    // recording.
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<RecordedRequest> requestsTo(const std::string& pathPrefix) const {
        std::vector<RecordedRequest> matching;
        for (const auto& request : requests())
            if (request.path.starts_with(pathPrefix)) matching.push_back(request);
        return matching;
    }
    void clearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::tuple<std::string, std::string, Handler>> routes_;
};

// Runs the main loop (real clock) until `done` or `seconds` have passed.
inline bool runMainUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Returns false once the deadline passes; done() is checked first on each turn, so a
        // condition met on the last turn still gives true.
        if (std::chrono::steady_clock::now() > deadline) return false;
        RunLoop::sharedInstance().runOnce(0.01);
    }
    return true;
}

} // namespace kit::testing
