#include "server/http/CappedHttpServer.h"

#include "server/http/HttpAnswers.h"
#include "server/http/SocketStream.h"

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace velmora::matchd {

namespace {

// The library's own threads only take accepted connections to the gate.
constexpr std::size_t kAcceptingThreads = 4;
// From an answer's first byte to its last: a client that takes it slower is cut, so it holds neither
// the worker nor the answer's memory for longer (a 1 MiB answer needs 50 KiB/s).
constexpr std::chrono::seconds kAnswerTime{20};
// Past this, the memory an answer took is given back to the system once it is written.
constexpr std::size_t kLargeAnswer = 256 * 1024;
// How long a large answer waits for room in the budget before it is refused.
constexpr std::chrono::seconds kAnswerPatience{2};

} // namespace

CappedHttpServer::CappedHttpServer(std::size_t connectionsPerAddress, std::size_t workers,
                                   RequestGateLimits gateLimits, std::size_t answerBytes)
    : cap_(connectionsPerAddress)
    , answers_(answerBytes, kAnswerPatience)
    , workers_(workers)
    , gate_(gateLimits, [this](std::unique_ptr<RequestGate::Connection> connection) {
        auto box = std::make_shared<std::unique_ptr<RequestGate::Connection>>(std::move(connection));
        workers_.enqueue([this, box] { serve(std::move(*box)); });
    }) {
    new_task_queue = [] { return new httplib::ThreadPool(kAcceptingThreads); };
    // The library's default shares the port (SO_REUSEPORT), so a second server started by mistake would
    // take some of the players' connections; only a restart may bind over the old sockets' time-wait.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    set_post_routing_handler([this](const httplib::Request&, httplib::Response& response) { holdAnswer(response); });
}

void CappedHttpServer::holdAnswer(httplib::Response& response) {
    // A route that took its share already holds it through the response's releaser.
    if (response.body.size() < AnswerBudget::kCountedFrom || response.content_provider_resource_releaser_) return;
    if (auto share = answers_.take(response.body.size()))
        HttpAnswers::holdWithResponse(response, std::move(share));
    else
        HttpAnswers::sendBusy(response);
}

CappedHttpServer::~CappedHttpServer() {
    stopWorkers();
}

void CappedHttpServer::stopWorkers() {
    gate_.stop();
    std::call_once(workersStopped_, [&] { workers_.shutdown(); });
}

bool CappedHttpServer::serve() {
    const bool served = listen_after_bind();
    // The handlers use what their owner destroys after this returns.
    stopWorkers();
    return served;
}

void CappedHttpServer::lengthenListenQueue() {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

void CappedHttpServer::stop() {
    gate_.stop();
    httplib::Server::stop();
}

void CappedHttpServer::refuse(socket_t sock) {
    static constexpr char kAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Length: 0\r\n"
                                      "Connection: close\r\n\r\n";
    (void)::send(sock, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool CappedHttpServer::process_and_close_socket(socket_t sock) {
    auto connection = std::make_unique<RequestGate::Connection>();
    connection->socket = sock;
    connection->ticket = cap_.enter(SocketStream::peerAddress(sock));
    if (!connection->ticket) {
        refuse(sock);
        return false;
    }
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connection->requestsLeft = keep_alive_max_count_;
    gate_.hold(std::move(connection));
    return true;
}

void CappedHttpServer::serve(std::unique_ptr<RequestGate::Connection> connection) {
    using std::chrono::microseconds;
    using std::chrono::seconds;
    SocketStream stream(connection->socket, seconds(write_timeout_sec_) + microseconds(write_timeout_usec_),
                        kAnswerTime);
    // What the library leaves unread of the request (a body its route does not take) goes with it.
    stream.startRequest(std::move(connection->request));
    const bool last = connection->requestsLeft <= 1 || svr_sock_ == INVALID_SOCKET;
    bool closed = false;
    const bool served = process_request(stream, last, closed, nullptr);
    // Building a large answer leaves its memory free in this worker's allocator arena, which keeps it.
    if (stream.largestWrite() >= kLargeAnswer) ::malloc_trim(0);
    if (!served || closed || last) return;
    --connection->requestsLeft;
    gate_.hold(std::move(connection));
}

} // namespace velmora::matchd
