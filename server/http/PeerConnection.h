// The connection a request came on, seen from the handler: whether its client has hung up, so work
// that costs a second of a core (password hashing) is not done for nobody.
#pragma once

namespace httplib {
struct Request;
}

namespace velmora::matchd {

class PeerConnection {
public:
    // The request's socket (found among this process's sockets by its two ends) reads as closed or
    // failed. False when it cannot be told.
    static bool hasHungUp(const httplib::Request& request);

    // Finds the request's socket once, for a handler that asks again and again (a long wait). The
    // socket stays open while its handler runs.
    explicit PeerConnection(const httplib::Request& request);
    // As the static form, without looking for the socket again.
    bool hasHungUp() const;

private:
    int socket_ = -1;
};

} // namespace velmora::matchd
