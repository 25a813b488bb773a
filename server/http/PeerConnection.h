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
};

} // namespace velmora::matchd
