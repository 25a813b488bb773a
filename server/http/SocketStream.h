// An accepted connection as the HTTP library's stream: reads buffered, each read and write waiting
// at most its time-out.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>

namespace velmora::matchd {

class SocketStream : public httplib::Stream {
public:
    SocketStream(socket_t socket, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // Waits up to `timeout` for the next request's first bytes; true when some are there.
    bool waitForData(std::chrono::milliseconds timeout) const;
    // The peer's numeric address, empty when it cannot be told.
    static std::string peerAddress(socket_t socket);

private:
    bool hasBuffered() const { return next_ < end_; }

    socket_t socket_;
    std::chrono::microseconds readTimeout_;
    std::chrono::microseconds writeTimeout_;
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

} // namespace velmora::matchd
