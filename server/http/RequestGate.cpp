/*
 * Holds keep-alive connections on one thread with epoll until a whole request has come, then hands
 * the connection, its request cut out, to the ready callback. Other threads pass connections in
 * through hold, into arriving_ under the mutex, and an eventfd write wakes the loop; the shown
 * code uses held_ and bufferedBytes_ only on the gate's own thread. Each held connection is idle,
 * reading or lingering after a refusal, each with its deadline, and expired ones are closed about
 * every 100 ms. A cap on the bytes buffered across all connections answers 503 to the one that
 * would pass it.
 */
#include "server/http/RequestGate.h"

#include "server/http/HttpAnswers.h"

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <variant>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::matchd {

namespace {

// How often held connections are looked at for their deadlines.
constexpr std::chrono::milliseconds kDeadlineLook{100};
// How long a refused connection's further bytes are read and dropped before it is closed.
constexpr std::chrono::milliseconds kLingerTime{2000};

constexpr std::string_view kTimedOut =
    "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and MSG_DONTWAIT drops the answer rather
// than block the thread when the send buffer is full.
void sendQuietly(int socket, std::string_view answer) {
    (void)::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

struct RequestGate::Held {
    enum class Phase {
        // Between requests: the deadline is the idle one.
        Idle,
        // The request's first byte is in: the deadline is the request's.
        Reading,
        // Refused and answered: what comes is dropped until the deadline.
        Lingering,
    };
    std::unique_ptr<Connection> connection;
    Clock::time_point deadline;
    Phase phase = Phase::Idle;
};

RequestGate::Connection::~Connection() {
    if (socket < 0) return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

RequestGate::RequestGate(RequestGateLimits limits, Ready ready)
    : limits_(limits)
    , framing_(limits.maximumHeadBytes, limits.maximumBodyBytes)
    , ready_(std::move(ready))
    , poller_(::epoll_create1(EPOLL_CLOEXEC))
    , wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    epoll_event watched{};
    watched.events = EPOLLIN;
    watched.data.fd = wake_;
    ::epoll_ctl(poller_, EPOLL_CTL_ADD, wake_, &watched);
    thread_ = std::thread([this] { run(); });
}

RequestGate::~RequestGate() {
    stop();
    thread_.join();
    ::close(poller_);
    ::close(wake_);
}

void RequestGate::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    (void)::write(wake_, &one, sizeof one);
}

void RequestGate::hold(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        // Closed on the way out.
        if (stopping_) return;
        arriving_.push_back(std::move(connection));
    }
    const std::uint64_t one = 1;
    (void)::write(wake_, &one, sizeof one);
}

void RequestGate::release(int socket, std::string_view answer) {
    if (!answer.empty()) sendQuietly(socket, answer);
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    auto found = held_.find(socket);
    if (found == held_.end()) return;
    bufferedBytes_ -= found->second->connection->buffered.size();
    held_.erase(found);
}

void RequestGate::refuse(Held& held, std::string_view answer) {
    auto& connection = *held.connection;
    sendQuietly(connection.socket, answer);
    ::shutdown(connection.socket, SHUT_WR);
    bufferedBytes_ -= connection.buffered.size();
    std::string().swap(connection.buffered);
    held.phase = Held::Phase::Lingering;
    held.deadline = Clock::now() + kLingerTime;
}

void RequestGate::admitArrivals() {
    std::vector<std::unique_ptr<Connection>> arrivals;
    {
        std::lock_guard lock(mutex_);
        arrivals.swap(arriving_);
    }
    const auto now = Clock::now();
    for (auto& connection : arrivals) {
        auto held = std::make_unique<Held>();
        // Bytes of the next request may have come with the last one.
        held->phase = connection->buffered.empty() ? Held::Phase::Idle : Held::Phase::Reading;
        // Bytes already buffered start the request deadline at once; an empty buffer gets the idle
        // one.
        held->deadline = now + (held->phase == Held::Phase::Reading ? limits_.request : limits_.idle);
        held->connection = std::move(connection);
        const int socket = held->connection->socket;
        epoll_event watched{};
        watched.events = EPOLLIN | EPOLLRDHUP;
        watched.data.fd = socket;
        // On failure the Held is dropped at the end of this pass and its connection closed.
        if (::epoll_ctl(poller_, EPOLL_CTL_ADD, socket, &watched) != 0) continue;
        bufferedBytes_ += held->connection->buffered.size();
        auto& kept = *(held_[socket] = std::move(held));
        // Buffered bytes may already be a whole request, and no further event need ever come to
        // frame them.
        if (kept.phase == Held::Phase::Reading) advance(kept);
    }
}

bool RequestGate::readFrom(Held& held) {
    auto& connection = *held.connection;
    std::array<char, 16384> chunk;
    while (true) {
        const auto got = ::recv(connection.socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return false;
        }
        // Dropped a chunk at a time, so a flood cannot keep the thread from the others.
        if (held.phase == Held::Phase::Lingering) return true;
        const auto size = static_cast<std::size_t>(got);
        // Checked before appending: with 1,040,000 bytes buffered, a 16,384-byte chunk and a cap
        // of 1 MiB, the sum passes 1,048,576 and the connection gets 503.
        if (bufferedBytes_ + size > limits_.maximumBufferedBytes) {
            release(connection.socket, kBusy);
            return false;
        }
        if (held.phase == Held::Phase::Idle) {
            held.phase = Held::Phase::Reading;
            held.deadline = Clock::now() + limits_.request;
        }
        connection.buffered.append(chunk.data(), size);
        bufferedBytes_ += size;
        // The framing is read before more than a head's worth is taken in (the rest waits in the socket).
        if (size < chunk.size() || connection.buffered.size() > limits_.maximumHeadBytes) break;
    }
    // True keeps the connection held; false tells run to release it unless it is gone already.
    return held.phase == Held::Phase::Lingering || advance(held);
}

bool RequestGate::advance(Held& held) {
    auto& connection = *held.connection;
    const auto outcome = framing_.read(connection.buffered);
    if (const auto* refused = std::get_if<RequestFraming::Refused>(&outcome)) {
        refuse(held, HttpAnswers::refusal(refused->status));
        return true;
    }
    const auto* framed = std::get_if<RequestFraming::Framed>(&outcome);
    // Incomplete: keep waiting for bytes.
    if (!framed) return true;
    const int socket = connection.socket;
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    bufferedBytes_ -= connection.buffered.size();
    // For "\r\n" and a 100-byte request followed by 20 bytes of the next, start is 2 and length
    // 100; the 20 bytes stay buffered, so the connection comes back already reading.
    connection.request = connection.buffered.substr(framed->start, framed->length);
    connection.buffered.erase(0, framed->start + framed->length);
    auto found = held_.find(socket);
    auto ready = std::move(found->second->connection);
    held_.erase(found);
    ready_(std::move(ready));
    return false;
}

void RequestGate::closeExpired(Clock::time_point now) {
    // Collected first because release erases from held_, which would break this loop.
    std::vector<std::pair<int, Held::Phase>> expired;
    for (const auto& [socket, held] : held_)
        if (now >= held->deadline) expired.emplace_back(socket, held->phase);
    for (const auto& [socket, phase] : expired)
        release(socket, phase == Held::Phase::Reading ? kTimedOut : std::string_view());
}

void RequestGate::run() {
    std::array<epoll_event, 256> events;
    auto nextLook = Clock::now() + kDeadlineLook;
    while (true) {
        admitArrivals();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        const int count = ::epoll_wait(poller_, events.data(), static_cast<int>(events.size()),
                                       static_cast<int>(kDeadlineLook.count()));
        for (int i = 0; i < count; ++i) {
            const int socket = events[static_cast<std::size_t>(i)].data.fd;
            if (socket == wake_) {
                std::uint64_t signals = 0;
                (void)::read(wake_, &signals, sizeof signals);
                continue;
            }
            auto found = held_.find(socket);
            if (found == held_.end()) continue;
            // The contains check skips a socket that readFrom already released or handed to a
            // worker.
            if (!readFrom(*found->second) && held_.contains(socket)) release(socket);
        }
        const auto now = Clock::now();
        if (now >= nextLook) {
            closeExpired(now);
            nextLook = now + kDeadlineLook;
        }
    }
    // Erasing the Held objects closes every held socket; connections still arriving are closed
    // after them.
    for (const auto& [socket, held] : held_)
        ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    held_.clear();
    std::lock_guard lock(mutex_);
    arriving_.clear();
}

} // namespace velmora::matchd
