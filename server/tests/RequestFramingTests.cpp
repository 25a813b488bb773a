// Where a request ends, over real sockets: any head the gate and the HTTP library could read two ways
// is answered by the gate and its connection closed, no worker waits for bytes that never come, and
// honest requests are served meanwhile.
#include "server/tests/MatchServerTestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::matchd {
namespace {

using namespace std::chrono_literals;

// A client that speaks raw bytes, as an attacker does.
class RawHttpClient {
public:
    explicit RawHttpClient(int port)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~RawHttpClient() { ::close(fd_); }
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    // False once the server no longer takes bytes.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // A few bytes at a time, as a slow network delivers them.
    void sendInPieces(std::string_view bytes, std::size_t piece) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            send(bytes.substr(at, piece));
            std::this_thread::sleep_for(1ms);
        }
    }

    struct Heard {
        std::string bytes;
        // The server closed the connection (rather than the wait running out).
        bool closed = false;
    };
    // What the server sends until it closes the connection, waiting at most `wait` for each read.
    Heard listen(std::chrono::seconds wait) {
        timeval timeout{static_cast<time_t>(wait.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        Heard heard;
        char buffer[4096];
        while (true) {
            const auto got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) {
                heard.bytes.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            heard.closed = got == 0 || errno == ECONNRESET;
            return heard;
        }
    }

    int fd() const { return fd_; }

private:
    int fd_;
};

// The status of each answer in what a connection heard, in order.
std::vector<int> answeredStatuses(const std::string& heard) {
    std::vector<int> statuses;
    for (auto at = heard.find("HTTP/1.1 "); at != std::string::npos; at = heard.find("HTTP/1.1 ", at + 1))
        statuses.push_back(std::atoi(heard.substr(at + 9, 3).c_str()));
    return statuses;
}

std::string accountsHead(const std::string& framing) {
    return "POST /v1/accounts HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + framing + "\r\n";
}

constexpr std::string_view kHealth = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
constexpr std::string_view kLastHealth = "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// A head of `size` bytes in all, ended, that the library would take: padding lines well under its
// own limit on one line.
std::string headOfSize(std::size_t size) {
    std::string head = "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    const std::string name = "X-Pad: ";
    const auto shortestLine = name.size() + 2;
    while (head.size() + 2 < size) {
        const auto room = size - 2 - head.size();
        auto line = std::min<std::size_t>(4000, room);
        // Never leave less room than a line takes.
        if (room > line && room - line < shortestLine) line -= shortestLine;
        head += name + std::string(line - shortestLine, 'p') + "\r\n";
    }
    return head + "\r\n";
}

class RequestFramingTest : public MatchServerTest {
protected:
    static constexpr std::size_t kHeadCap = 16 * 1024;
    static constexpr double kRequestDeadline = 60;

    void SetUp() override {
        // Fewer workers than bad connections, and a long request deadline: a worker that waited on a
        // bad head would hold it well past the honest request's wait.
        workerThreads_ = 4;
        requestTimeout_ = kRequestDeadline;
        // All from this one address, past the usual cap.
        connectionsPerAddress_ = 256;
        MatchServerTest::SetUp();
    }
};

TEST_P(RequestFramingTest, HeadsReadTwoWaysAreRefusedAtTheGateWhileHonestRequestsAreServed) {
    struct BadHead {
        const char* name;
        std::string bytes;
        int status;
    };
    const std::string nul(1, '\0');
    const std::vector<BadHead> heads{
        {"two lengths", accountsHead("Content-Length: 5\r\nContent-Length: 100000\r\n") + "{}", 400},
        {"two equal lengths", accountsHead("Content-Length: 2\r\nContent-Length: 2\r\n") + "{}", 400},
        {"a length with a tail", accountsHead("Content-Length: 100000x\r\n") + "{}", 400},
        {"a signed length", accountsHead("Content-Length: +100000\r\n") + "{}", 400},
        {"a negative length", accountsHead("Content-Length: -1\r\n") + "{}", 400},
        {"a length with a NUL", accountsHead("Content-Length: 1" + nul + "00000\r\n") + "{}", 400},
        {"a hexadecimal length", accountsHead("Content-Length: 0x10\r\n") + "{}", 400},
        {"a length of two numbers", accountsHead("Content-Length: 1, 2\r\n") + "{}", 400},
        {"an empty length", accountsHead("Content-Length:\r\n") + "{}", 400},
        {"a length escaped", accountsHead("Content-Length: %31%30\r\n") + "{}", 400},
        {"a space before the colon", accountsHead("Content-Length : 100000\r\n") + "{}", 400},
        {"a transfer coding named with a space", accountsHead("Transfer-Encoding : chunked\r\n") + "2\r\n{}\r\n", 400},
        {"a NUL in a name", accountsHead("Content" + nul + "Length: 100000\r\n") + "{}", 400},
        {"a folded line", accountsHead("X-Note: a\r\n Content-Length: 100000\r\n") + "{}", 400},
        {"a line folded with a tab", accountsHead("X-Note: a\r\n\tContent-Length: 100000\r\n") + "{}", 400},
        {"lines ended by LF alone", "POST /v1/accounts HTTP/1.1\nHost: x\nContent-Length: 100000\n\n{}", 400},
        {"a carriage return alone", accountsHead("X-Note: a\rContent-Length: 100000\r\n") + "{}", 400},
        {"a line with no colon", accountsHead("Content-Length 100000\r\n") + "{}", 400},
        {"a length and a transfer coding",
         accountsHead("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n") + "2\r\n{}\r\n0\r\n\r\n", 400},
        {"a chunked body", accountsHead("Transfer-Encoding: chunked\r\n") + "2\r\n{}\r\n", 411},
        {"a chunked body in other case", accountsHead("transfer-encoding: CHUNKED\r\n") + "2\r\n{}\r\n", 411},
        {"the identity transfer coding", accountsHead("Transfer-Encoding: identity\r\n") + "{}", 411},
        {"a length over the body limit",
         accountsHead("Content-Length: " + std::to_string(kMaximumBodyBytes + 1) + "\r\n") + "{}", 413},
        {"a length past 64 bits", accountsHead("Content-Length: 100000000000000000000000\r\n") + "{}", 413},
        {"a head one byte over the cap, ended", headOfSize(kHeadCap + 1), 431},
        {"a head over the cap, not ended", headOfSize(kHeadCap + 100).substr(0, kHeadCap + 98), 431},
    };
    // Each of them three times at once: more connections than workers.
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int round = 0; round < 3; ++round)
        for (const auto& head : heads) {
            clients.push_back(std::make_unique<RawHttpClient>(port_));
            clients.back()->send(head.bytes);
        }
    // The bad connections still hold their sockets: a worker waiting on any of them would hold it
    // for the whole request deadline.
    EXPECT_EQ(request("GET", "/v1/health", {}, {}, 20).status, 200) << "health waits behind bad heads";
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const auto& head = heads[i % heads.size()];
        const auto heard = clients[i]->listen(20s);
        EXPECT_TRUE(heard.closed) << head.name << ": the connection stays open";
        EXPECT_EQ(answeredStatuses(heard.bytes), std::vector<int>{head.status}) << head.name;
    }
}

TEST_P(RequestFramingTest, RequestsFramedOneWayAreServedOneByOne) {
    struct Neighbour {
        const char* name;
        std::string bytes;
        std::vector<int> statuses;
        // Sent a few bytes at a time.
        bool inPieces = false;
    };
    const std::string smuggled = "GET /v1/nowhere HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::vector<Neighbour> neighbours{
        {"two requests in one write", std::string(kHealth) + std::string(kLastHealth), {200, 200}},
        {"empty lines between requests", std::string(kHealth) + "\r\n\r\n" + std::string(kLastHealth), {200, 200}},
        {"a request in the body of a GET",
         "GET /v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" +
             smuggled + std::string(kLastHealth),
         {200, 200}},
        {"a lower-case length with leading zeros",
         "POST /v1/nowhere HTTP/1.1\r\nHost: x\r\ncontent-length: 0002\r\n\r\n{}" + std::string(kLastHealth),
         {404, 200}},
        {"a length between tabs",
         "POST /v1/nowhere HTTP/1.1\r\nHost: x\r\nContent-Length:\t2\t\r\n\r\n{}" + std::string(kLastHealth),
         {404, 200}},
        {"a POST with no length", "POST /v1/nowhere HTTP/1.1\r\nHost: x\r\n\r\n" + std::string(kLastHealth),
         {404, 200}},
        {"a head exactly at the cap", headOfSize(kHeadCap), {200}},
        {"a head and body in pieces",
         "POST /v1/nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}" + std::string(kLastHealth),
         {404, 200}, true},
    };
    ASSERT_EQ(headOfSize(kHeadCap).size(), kHeadCap);
    for (const auto& neighbour : neighbours) {
        RawHttpClient client(port_);
        if (neighbour.inPieces)
            client.sendInPieces(neighbour.bytes, 7);
        else
            client.send(neighbour.bytes);
        const auto heard = client.listen(20s);
        EXPECT_TRUE(heard.closed) << neighbour.name;
        EXPECT_EQ(answeredStatuses(heard.bytes), neighbour.statuses) << neighbour.name;
    }
}

// One connection sends a head that never ends, as fast as the server takes it: it is cut at the
// cap, and the server keeps serving everyone else rather than filling its read-ahead with it.
TEST_P(RequestFramingTest, AHeadThatNeverEndsIsCutAtTheCap) {
    RawHttpClient endless(port_);
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> stopped{false};
    std::thread sending([&] {
        const std::string line = "X-Endless: " + std::string(4000, 'e') + "\r\n";
        std::string block = "GET /v1/health HTTP/1.1\r\n";
        while (block.size() < 64 * 1024)
            block += line;
        for (std::size_t total = 0; total < (64u << 20) && endless.send(block); total += block.size())
            sent = total + block.size();
        stopped = true;
    });
    while (sent < kHeadCap * 4 && !stopped)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(request("GET", "/v1/health", {}, {}, 20).status, 200);
    const auto heard = endless.listen(20s);
    EXPECT_TRUE(heard.closed);
    EXPECT_EQ(answeredStatuses(heard.bytes), std::vector<int>{431});
    ::shutdown(endless.fd(), SHUT_RDWR);
    sending.join();
}

INSTANTIATE_TEST_SUITE_P(Stores, RequestFramingTest, ::testing::Values(StoreKind::Sqlite), storeKindName);

} // namespace
} // namespace velmora::matchd
