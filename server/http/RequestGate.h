// Connections between requests, held by one thread instead of a worker each: it reads each request's
// head and body as they come and hands the connection to a worker only once the request is all there.
// A connection that starts no request within the idle time, or does not finish one within the request
// time, is closed; so slow clients hold sockets and a little memory here, never the workers. A request
// whose framing is refused is answered here and its connection closed.
#pragma once

#include "server/http/RequestFraming.h"
#include "server/limits/ConnectionCap.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::matchd {

struct RequestGateLimits {
    // From a connection's arrival (or its last answer) to the first byte of its next request.
    std::chrono::milliseconds idle{5000};
    // From a request's first byte to its last.
    std::chrono::milliseconds request{10000};
    std::size_t maximumHeadBytes = 16 * 1024;
    // A request saying a longer body is answered 413 unread.
    std::size_t maximumBodyBytes = 256 * 1024;
    // What all held connections together may have read ahead of their workers.
    std::size_t maximumBufferedBytes = 64u << 20;
};

class RequestGate {
public:
    using Clock = std::chrono::steady_clock;

    struct Connection {
        int socket = -1;
        std::unique_ptr<ConnectionCap::Ticket> ticket;
        // Read and not yet served: the next request, or its start.
        std::string buffered;
        // Set by the gate: the request it hands on, head and body, and nothing more (what came after
        // it stays in `buffered`).
        std::string request;
        // Requests this connection may still make before it is closed.
        std::size_t requestsLeft = 0;

        Connection() = default;
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        // Closes the socket.
        ~Connection();
    };
    using Ready = std::function<void(std::unique_ptr<Connection>)>;

    RequestGate(RequestGateLimits limits, Ready ready);
    ~RequestGate();
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    // Holds the connection until its next request is all there (then `ready` gets it, on the gate's
    // thread), or closes it. After stop(), closes it at once.
    void hold(std::unique_ptr<Connection> connection);
    // Closes every held connection; later ones are closed as they come.
    void stop();

private:
    struct Held;
    void run();
    void admitArrivals();
    // Reads what the socket has; false when the connection is done with (closed or handed on).
    bool readFrom(Held& held);
    // Hands the request on once it is all there, or refuses it; false when handed on.
    bool advance(Held& held);
    // Answers, then reads and drops what the client still sends for a while, so the answer reaches it
    // before the connection closes.
    void refuse(Held& held, std::string_view answer);
    void closeExpired(Clock::time_point now);
    void release(int socket, std::string_view answer = {});

    RequestGateLimits limits_;
    RequestFraming framing_;
    Ready ready_;
    int poller_ = -1;
    int wake_ = -1;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> arriving_;
    bool stopping_ = false;
    // Only the gate's thread touches these.
    std::map<int, std::unique_ptr<Held>> held_;
    std::size_t bufferedBytes_ = 0;
    std::thread thread_;
};

} // namespace velmora::matchd
