// An accepted connection as the HTTP library's stream: it reads the one request the gate framed, and
// nothing past it (the socket is not read here, so a worker never waits for a client's bytes). An
// answer must be taken whole within its time from its first byte, each write waiting at most its
// time-out: a client that reads slowly is cut rather than holding a worker and the answer.
#pragma once

#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>

namespace velmora::matchd {

class SocketStream : public httplib::Stream {
public:
    SocketStream(socket_t socket, std::chrono::microseconds writeTimeout, std::chrono::milliseconds answerTime);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // The most bytes one write was given: a large answer's body, whether the client took it or not.
    std::size_t largestWrite() const { return largestWrite_; }
    // The request to read, all of it; past its end the stream reads as ended.
    void startRequest(std::string request);
    // The peer's numeric address, empty when it cannot be told.
    static std::string peerAddress(socket_t socket);

private:
    bool hasBuffered() const { return next_ < request_.size(); }

    socket_t socket_;
    std::chrono::microseconds writeTimeout_;
    std::chrono::milliseconds answerTime_;
    // Set by the answer's first write.
    std::optional<std::chrono::steady_clock::time_point> answerDeadline_;
    std::size_t largestWrite_ = 0;
    std::string request_;
    std::size_t next_ = 0;
};

} // namespace velmora::matchd
