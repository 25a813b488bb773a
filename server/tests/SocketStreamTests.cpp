// The stream a worker answers on: an answer a client takes too slowly is cut at its deadline.
#include "server/http/SocketStream.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora::matchd {
namespace {

using namespace std::chrono_literals;

// Writes all of `answer` as the HTTP library does, a piece at a time; false once a write fails.
bool writeWhole(SocketStream& stream, const std::string& answer) {
    for (std::size_t offset = 0; offset < answer.size();) {
        const auto written = stream.write(answer.data() + offset, answer.size() - offset);
        if (written < 0) return false;
        offset += static_cast<std::size_t>(written);
    }
    return true;
}

TEST(SocketStreamTest, AnAnswerTakenTooSlowlyIsCutAtItsDeadline) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const int small = 4096;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Steady but slow: each read comes well within the write time-out, the whole answer would not.
    std::atomic<std::size_t> taken{0};
    std::thread reader([&] {
        char buffer[16384];
        for (ssize_t got; (got = ::recv(ends[1], buffer, sizeof buffer, 0)) > 0;) {
            taken += static_cast<std::size_t>(got);
            std::this_thread::sleep_for(20ms);
        }
    });
    const std::string answer(1u << 20, 'a');
    SocketStream stream(ends[0], 5s, 300ms);
    stream.startRequest("GET / HTTP/1.1\r\n\r\n");
    EXPECT_FALSE(writeWhole(stream, answer)) << "the slow reader took the whole answer";
    ::shutdown(ends[0], SHUT_RDWR);
    reader.join();
    EXPECT_LT(taken.load(), answer.size());
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace
} // namespace velmora::matchd
