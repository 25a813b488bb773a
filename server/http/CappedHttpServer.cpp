#include "server/http/CappedHttpServer.h"

#include "server/http/SocketStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::matchd {

namespace {

// How often an idle keep-alive connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kIdleLook{100};

} // namespace

CappedHttpServer::CappedHttpServer(std::size_t connectionsPerAddress)
    : cap_(connectionsPerAddress) {}

void CappedHttpServer::lengthenListenQueue() {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

void CappedHttpServer::refuse(socket_t sock) {
    static constexpr char kAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Length: 0\r\n"
                                      "Connection: close\r\n\r\n";
    (void)::send(sock, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool CappedHttpServer::process_and_close_socket(socket_t sock) {
    auto ticket = cap_.enter(SocketStream::peerAddress(sock));
    bool served = false;
    if (!ticket) {
        refuse(sock);
    } else {
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        using std::chrono::microseconds;
        using std::chrono::seconds;
        SocketStream stream(sock, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                            seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
        for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
            // Between requests a connection waits at most the keep-alive time-out.
            const auto deadline = std::chrono::steady_clock::now() + seconds(keep_alive_timeout_sec_);
            bool ready = false;
            while (svr_sock_ != INVALID_SOCKET && !ready && std::chrono::steady_clock::now() < deadline)
                ready = stream.waitForData(kIdleLook);
            if (!ready) break;
            bool closed = false;
            served = process_request(stream, left == 1, closed, nullptr);
            if (!served || closed) break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace velmora::matchd
