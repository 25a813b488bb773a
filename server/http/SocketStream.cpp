/*
 * Serves the HTTP library one request the gate already framed, copied from memory, and writes each
 * answer straight to the socket without blocking. Reads never touch the socket, and is_readable
 * only reports whether framed bytes remain. Each write waits for room for at most the write
 * time-out, shortened to what is left before the answer deadline. The first write of an answer
 * starts that deadline and startRequest clears it, so startRequest must come before each request
 * is read.
 */
#include "server/http/SocketStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace velmora::matchd {

namespace {

// Polls one socket and retries when a signal interrupts the call. It answers true on the asked
// event or on a hang-up or error, so a closed peer ends the wait and the send that follows reports
// the failure. It answers false on time-out or when poll fails.
bool waitFor(socket_t socket, short events, std::chrono::milliseconds timeout) {
    pollfd watched{socket, events, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & (events | POLLHUP | POLLERR)) != 0;
}

// poll counts whole milliseconds. Rounding up keeps 1500 µs from becoming 1 ms, and keeps a
// positive sub-millisecond time-out from becoming 0, which would not wait at all.
std::chrono::milliseconds roundedUp(std::chrono::microseconds timeout) {
    return std::chrono::ceil<std::chrono::milliseconds>(timeout);
}

// Asks for numeric forms only, so no name lookup runs. On failure ip and port keep whatever the
// caller put in them.
void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

} // namespace

SocketStream::SocketStream(socket_t socket, std::chrono::microseconds writeTimeout,
                           std::chrono::milliseconds answerTime)
    : socket_(socket)
    , writeTimeout_(writeTimeout)
    , answerTime_(answerTime) {}

bool SocketStream::is_readable() const {
    return hasBuffered();
}

// Example: with a 2 s write time-out and 300 ms left before the deadline, poll waits 300 ms. Once
// the deadline has passed it answers false without polling, and write then answers -1.
bool SocketStream::is_writable() const {
    auto wait = roundedUp(writeTimeout_);
    if (answerDeadline_) {
        // Rounding up keeps 0.4 ms left as a 1 ms wait rather than treating it as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*answerDeadline_ - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        wait = std::min(wait, left);
    }
    return waitFor(socket_, POLLOUT, wait);
}

// Clearing the deadline gives each answer on a kept-alive connection its own full answer time.
void SocketStream::startRequest(std::string request) {
    request_ = std::move(request);
    next_ = 0;
    answerDeadline_.reset();
}

// Example: for a 10-byte request with next_ at 8 and size 4, it copies 2 bytes. Every later call
// copies 0, which reads as the end of the stream.
ssize_t SocketStream::read(char* ptr, size_t size) {
    const auto taken = std::min(size, request_.size() - next_);
    std::memcpy(ptr, request_.data() + next_, taken);
    next_ += taken;
    return static_cast<ssize_t>(taken);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
    // The deadline starts at the first byte written, so time the worker spends building the answer
    // does not count against it.
    if (!answerDeadline_) answerDeadline_ = std::chrono::steady_clock::now() + answerTime_;
    // Recorded before the wait, so the size is kept even when the client never takes the answer.
    largestWrite_ = std::max(largestWrite_, size);
    if (!is_writable()) return -1;
    // Only what the socket takes now: a blocking send would wait for the whole rest, past any deadline.
    ssize_t sent;
    do {
        sent = ::send(socket_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    // The socket was full despite poll: this reports nothing sent rather than an error. Other
    // failures come back as -1 with errno set by send.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return sent;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, length, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, length, ip, port);
}

std::string SocketStream::peerAddress(socket_t socket) {
    std::string ip;
    int port = 0;
    // A throwaway stream with zero time-outs, built only to reach getpeername; the answer is empty
    // when that fails.
    SocketStream(socket, {}, {}).get_remote_ip_and_port(ip, port);
    return ip;
}

} // namespace velmora::matchd
