// Slow readers of a large answer: the answer bodies the workers hold at once stay within the server's
// budget, those past it are refused 503 with Retry-After, and small answers are served meanwhile.
#include "server/tests/MatchServerTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace velmora::matchd {
namespace {

constexpr const char* kLarge = "20240102030400001";
constexpr const char* kSmall = "20240102030400002";
constexpr std::size_t kDocumentBytes = 6u << 20;
constexpr int kReaders = 8;

std::string documentOf(std::size_t bytes) {
    std::string document = R"({"gameboard_states":[)";
    while (document.size() < bytes)
        document += R"({"turn":12345,"tiles":"0123456789abcdef"},)";
    document.back() = ']';
    return document + "}";
}

class SlowReaderTest : public MatchServerTest {
protected:
    void SetUp() override {
        maximumBodyBytes_ = 2 * kDocumentBytes;
        // Room for two of the large answers at once; each larger than the kernel's largest send buffer
        // (4 MiB by default), so a reader that reads nothing keeps its answer held.
        answerBytesAtOnce_ = 2 * kDocumentBytes + kDocumentBytes / 2;
        MatchServerTest::SetUp();
    }
    void TearDown() override {
        for (const int fd : readers_)
            ::close(fd);
        MatchServerTest::TearDown();
    }

    // Asks for `path` with a small receive window and reads nothing of the answer yet.
    int slowReader(const std::string& path) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int window = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port_));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
        EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        readers_.push_back(fd);
        return fd;
    }

    // The head of the answer on `fd`, read as it comes; what it is followed by stays unread.
    static std::string headOf(int fd) {
        const timeval patience{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        std::string head;
        char byte = 0;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &byte, 1, 0) == 1)
            head += byte;
        return head;
    }

    std::vector<int> readers_;
};

TEST_P(SlowReaderTest, LargeAnswersPastTheBudgetAreRefusedWhileSmallOnesAreServed) {
    const auto ann = createAccount("ann");
    const auto large = documentOf(kDocumentBytes);
    const auto small = documentOf(100);
    ASSERT_EQ(request("PUT", std::string("/v1/replays/") + kLarge, ann.token, large).status, 204);
    ASSERT_EQ(request("PUT", std::string("/v1/replays/") + kSmall, ann.token, small).status, 204);

    std::vector<int> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.push_back(slowReader(std::string("/v1/replays/") + kLarge));
    int taken = 0;
    int refused = 0;
    for (const int fd : readers) {
        const auto head = headOf(fd);
        if (head.starts_with("HTTP/1.1 200")) ++taken;
        if (head.starts_with("HTTP/1.1 503")) {
            ++refused;
            EXPECT_NE(head.find("Retry-After: "), std::string::npos) << head;
        }
    }
    EXPECT_GE(taken, 1);
    EXPECT_LE(taken, 2) << "answers held at once past the budget";
    EXPECT_EQ(taken + refused, kReaders);

    // The readers that were answered still hold theirs.
    EXPECT_EQ(request("GET", "/v1/health").status, 200);
    httplib::Client client("127.0.0.1", port_);
    auto served = client.Get(std::string("/v1/replays/") + kSmall);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, small);
}

INSTANTIATE_TEST_SUITE_P(Stores, SlowReaderTest, ::testing::Values(StoreKind::Sqlite), storeKindName);

} // namespace
} // namespace velmora::matchd
