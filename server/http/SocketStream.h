// An accepted connection as the HTTP library's stream: reads buffered, each read and write waiting
// at most its time-out, and every read of a request done by its deadline.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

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

    // The request read so far (by the gate), and when the rest must have been read.
    void startRequest(std::string buffered, std::chrono::steady_clock::time_point deadline);
    // What was read past the request served: the start of the next one.
    std::string takeBuffered();
    // The peer's numeric address, empty when it cannot be told.
    static std::string peerAddress(socket_t socket);

private:
    bool hasBuffered() const { return next_ < buffer_.size(); }

    socket_t socket_;
    std::chrono::microseconds readTimeout_;
    std::chrono::microseconds writeTimeout_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    std::string buffer_;
    std::size_t next_ = 0;
};

} // namespace velmora::matchd
