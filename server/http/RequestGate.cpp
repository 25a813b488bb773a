#include "server/http/RequestGate.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::matchd {

namespace {

// How often held connections are looked at for their deadlines.
constexpr std::chrono::milliseconds kDeadlineLook{100};

constexpr char kTimedOut[] = "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kHeadTooLong[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Where the head ends (just past its empty line); none while it has not ended.
std::optional<std::size_t> headEnd(const std::string& buffered) {
    for (auto at = buffered.find('\n'); at != std::string::npos; at = buffered.find('\n', at + 1)) {
        const auto next = at + 1;
        if (next < buffered.size() && buffered[next] == '\n') return next + 1;
        if (next + 1 < buffered.size() && buffered[next] == '\r' && buffered[next + 1] == '\n') return next + 2;
    }
    return std::nullopt;
}

} // namespace

struct RequestGate::Held {
    std::unique_ptr<Connection> connection;
    Clock::time_point deadline;
    // The request's first byte is in: the deadline is the request's, not the idle one.
    bool started = false;
};

RequestGate::Connection::~Connection() {
    if (socket < 0) return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

RequestGate::Progress RequestGate::progressOf(const std::string& buffered, std::size_t maximumHeadBytes,
                                              std::size_t maximumBodyBytes) {
    const auto end = headEnd(buffered);
    if (!end) return buffered.size() > maximumHeadBytes ? Progress::HeadTooLong : Progress::Waiting;
    if (*end > maximumHeadBytes) return Progress::HeadTooLong;
    std::optional<std::size_t> bodyLength;
    const std::string_view head(buffered.data(), *end);
    for (std::size_t start = head.find('\n') + 1; start < head.size();) {
        auto stop = head.find('\n', start);
        if (stop == std::string_view::npos) stop = head.size();
        const auto line = head.substr(start, stop - start);
        start = stop + 1;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto name = trimmed(line.substr(0, colon));
        const auto value = trimmed(line.substr(colon + 1));
        // A body of unsaid length is refused by the server without reading it.
        if (sameIgnoringCase(name, "Transfer-Encoding")) return Progress::Complete;
        if (!sameIgnoringCase(name, "Content-Length")) continue;
        std::size_t length = 0;
        const auto [last, failure] = std::from_chars(value.data(), value.data() + value.size(), length);
        // A length the server cannot read is its to refuse, at once.
        if (failure != std::errc() || last != value.data() + value.size()) return Progress::Complete;
        bodyLength = length;
    }
    if (!bodyLength || *bodyLength > maximumBodyBytes) return Progress::Complete;
    return buffered.size() - *end >= *bodyLength ? Progress::Complete : Progress::Waiting;
}

RequestGate::RequestGate(RequestGateLimits limits, Ready ready)
    : limits_(limits)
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

void RequestGate::release(int socket, const char* answer) {
    if (answer) (void)::send(socket, answer, std::char_traits<char>::length(answer), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    auto found = held_.find(socket);
    if (found == held_.end()) return;
    bufferedBytes_ -= found->second->connection->buffered.size();
    held_.erase(found);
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
        held->started = !connection->buffered.empty();
        held->deadline = now + (held->started ? limits_.request : limits_.idle);
        held->connection = std::move(connection);
        const int socket = held->connection->socket;
        if (held->started &&
            progressOf(held->connection->buffered, limits_.maximumHeadBytes, limits_.maximumBodyBytes) ==
                Progress::Complete) {
            held->connection->requestDeadline = held->deadline;
            ready_(std::move(held->connection));
            continue;
        }
        epoll_event watched{};
        watched.events = EPOLLIN | EPOLLRDHUP;
        watched.data.fd = socket;
        if (::epoll_ctl(poller_, EPOLL_CTL_ADD, socket, &watched) != 0) continue;
        bufferedBytes_ += held->connection->buffered.size();
        held_[socket] = std::move(held);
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
        const auto size = static_cast<std::size_t>(got);
        if (bufferedBytes_ + size > limits_.maximumBufferedBytes) {
            release(connection.socket, kBusy);
            return false;
        }
        if (!held.started) {
            held.started = true;
            held.deadline = Clock::now() + limits_.request;
        }
        connection.buffered.append(chunk.data(), size);
        bufferedBytes_ += size;
        if (size < chunk.size()) break;
    }
    switch (progressOf(connection.buffered, limits_.maximumHeadBytes, limits_.maximumBodyBytes)) {
    case Progress::Waiting:
        return true;
    case Progress::HeadTooLong:
        release(connection.socket, kHeadTooLong);
        return false;
    case Progress::Complete:
        break;
    }
    const int socket = connection.socket;
    auto found = held_.find(socket);
    auto ready = std::move(found->second);
    held_.erase(found);
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    bufferedBytes_ -= ready->connection->buffered.size();
    ready->connection->requestDeadline = ready->deadline;
    ready_(std::move(ready->connection));
    return false;
}

void RequestGate::closeExpired(Clock::time_point now) {
    std::vector<std::pair<int, bool>> expired;
    for (const auto& [socket, held] : held_)
        if (now >= held->deadline) expired.emplace_back(socket, held->started);
    for (const auto& [socket, started] : expired)
        release(socket, started ? kTimedOut : nullptr);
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
            if (!readFrom(*found->second) && held_.contains(socket)) release(socket, nullptr);
        }
        const auto now = Clock::now();
        if (now >= nextLook) {
            closeExpired(now);
            nextLook = now + kDeadlineLook;
        }
    }
    for (const auto& [socket, held] : held_)
        ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    held_.clear();
    std::lock_guard lock(mutex_);
    arriving_.clear();
}

} // namespace velmora::matchd
